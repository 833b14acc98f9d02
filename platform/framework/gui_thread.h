#ifndef QV_PLATFORM_FRAMEWORK_GUI_THREAD_H
#define QV_PLATFORM_FRAMEWORK_GUI_THREAD_H

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>
#include <utility>

// Runs fn on the interface thread and returns its result; a call from another
// thread waits until the interface thread has run it.
template <class Fn> auto RunOnGuiThread(Fn fn) -> decltype(fn()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    using Result = decltype(fn());
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(app, std::move(fn), Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

#endif
