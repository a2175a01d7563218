#include "AppSetup.h"
#include "Desktop.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    sortena::SetUpApplication(app);
    sortena::QtDesktop desktop;
    sortena::TMainWnd mainWnd(nullptr, desktop);
    mainWnd.show();
    return app.exec();
}
