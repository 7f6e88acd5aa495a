// The yardstick of the start-up benchmark: a bare Qt main window with what
// the program's main window has on its road to the first paint, a menu bar of
// three drop-downs, a tool bar of nine buttons and a status bar, and nothing
// of the program's own.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    for (const char* title : {"Painel de Mensagens", "Configurações do Painel", "Sistema"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        menu->addSeparator();
        for (int i = 1; i <= 3; ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
        menu->addSeparator();
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
    for (int i = 1; i <= 8; ++i)
        bar->addAction(QStringLiteral("Painel %1").arg(i));
    bar->addSeparator();
    bar->addAction(QStringLiteral("Sair"));
    window.statusBar()->showMessage(QStringLiteral("Usuário : Supervisor"));
    window.resize(750, 550);
    window.showMaximized();
    return app.exec();
}
