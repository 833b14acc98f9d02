/*
 * Creates the Qt application and runs the program's own application object.
 */
#include "app/fractal_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    CFractalApp app;
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 0;
    }
    return app.Run();
}
