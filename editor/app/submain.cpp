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
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <functional>

namespace {

// --help and --version answer on the terminal, without a display.
bool onlyAsking(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView a(argv[i]);
        if (a == "--help" || a == "--help-all" || a == "-h" || a == "-?" || a == "--version" ||
            a == "-v")
            return true;
    }
    return false;
}

void describe() {
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));
}

QStringList commandLine(QCoreApplication& app) {
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Kestrin: editor de los archivos *.ref de Microsoft Train Simulator"));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("ARCHIVO.ref"),
                                  QStringLiteral("archivo REF que se abre al empezar"),
                                  QStringLiteral("[ARCHIVO.ref]"));
    options.process(app);
    return options.positionalArguments();
}

// Runs `then` from the event loop once the window is on the screen, where the window manager
// has placed it: messages raised by `then` are centred on the window, not on where it was
// before it was placed.
void whenOnScreen(QWidget& window, std::function<void()> then) {
    class Watcher final : public QObject {
    public:
        Watcher(QWindow* window, std::function<void()> then)
            : QObject(window), window_(window), then_(std::move(then)) {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
                window_->removeEventFilter(this);
                QTimer::singleShot(0, window_, then_);
                deleteLater();
            }
            return false;
        }

    private:
        QWindow* window_;
        std::function<void()> then_;
    };
    if (QWindow* handle = window.windowHandle(); handle && !handle->isExposed())
        new Watcher(handle, std::move(then));
    else
        QTimer::singleShot(0, &window, std::move(then));
}

} // namespace

int main(int argc, char** argv) {
    if (onlyAsking(argc, argv)) {
        QCoreApplication app(argc, argv);
        describe();
        commandLine(app); // prints and ends the program
        return 0;
    }
    // The viewport's frames reach the screen without a copy through memory.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    describe();
    const QStringList files = commandLine(app);

    // The toolkit's own buttons and file choosers speak the editor's language: "Sí", "No",
    // "Cancelar" beside Spanish questions.
    QTranslator toolkit;
    if (toolkit.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit);

    {
        kestrin::presentacion splash;
        splash.exec();
    }

    kestrin::QtDialogs dialogs;
    kestrin::DetachedStarter starter;
    kestrin::principal window(dialogs, starter, kestrin::catalogueLocation());
    window.show();
    if (!files.isEmpty())
        whenOnScreen(window, [&window, file = files.first()] { window.abrirarchivo(file); });
    return app.exec();
}
