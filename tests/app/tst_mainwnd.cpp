#include "AppSetup.h"
#include "Probe.h"
#include "ScriptedDesktop.h"

#include <QtTest>

using namespace sortena;

class TstMainWnd : public QObject {
    Q_OBJECT
private slots:
    void initialState();
};

void TstMainWnd::initialState()
{
    ScriptedDesktop desktop;
    QTemporaryDir dir;
    desktop.Exe = dir.filePath(QStringLiteral("sortena"));
    TMainWnd w(nullptr, desktop);
    TMainWndProbe p{w};
    QCOMPARE(p.SelCount(), 0);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TstMainWnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwnd.moc"
