#include "app/AppSetup.h"
#include "app/Desktop.h"
#include "app/Unit1.h"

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
