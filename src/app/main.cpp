#include "link/afrmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Olvan Colorimeter");
    afrmMain& main = MainForm();
    main.show();
    return app.exec();
}
