// submain: the editor's start. The splash first, modally, until its timer closes it; then the
// main window, which runs until it is closed. A REF file named on the command line is opened
// as soon as the main window is up.

#include "core/programfolder.h"
#include "core/programstart.h"
#include "ui/presentacion.h"
#include "ui/principal.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Kestrin: editor de los archivos *.ref de Microsoft Train Simulator"));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("ARCHIVO.ref"),
                                  QStringLiteral("archivo REF que se abre al empezar"),
                                  QStringLiteral("[ARCHIVO.ref]"));
    options.process(app);
    const QStringList files = options.positionalArguments();

    {
        kestrin::presentacion splash;
        splash.exec();
    }

    kestrin::QtDialogs dialogs;
    kestrin::DetachedStarter starter;
    kestrin::principal window(dialogs, starter, kestrin::catalogueLocation());
    window.show();
    if (!files.isEmpty())
        QTimer::singleShot(0, &window,
                           [&window, file = files.first()] { window.abrirarchivo(file); });
    return app.exec();
}
