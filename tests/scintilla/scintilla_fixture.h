#ifndef QV_TESTS_SCINTILLA_SCINTILLA_FIXTURE_H
#define QV_TESTS_SCINTILLA_SCINTILLA_FIXTURE_H

#include "platform/scintilla/scintilla_ctrl.h"
#include "platform/scintilla/scintilla_view.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// An editor view as a program would have it: a title for the printed header and a printer.
class TestEditor : public CScintillaView {
public:
    explicit TestEditor(QPrinter* printer) : m_printer(printer) {}
    QString DocumentTitle() const override { return QStringLiteral("Notes"); }
    QPrinter* Printer() override { return m_printer; }

private:
    QPrinter* m_printer;
};

class ScintillaTest : public ::testing::Test {
protected:
    void TearDown() override;
    // A new editor view in a window of its own, the active one.
    TestEditor* NewEditor();
    static void ProcessEvents();

    QTemporaryDir dir;
    QPrinter printer;
    std::vector<std::unique_ptr<TestEditor>> editors;
};

#endif
