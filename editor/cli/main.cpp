// kestrin-cli: the editor's headless companion, for scripting and batch checks.

#include "cli/commands.h"
#include "cli/output.h"

#include <QApplication>
#include <QFile>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const QStringList&);
};

const Command commands[] = {
    {"dump", "dump FILE.ref          lee FILE y escribe cada objeto como una línea JSON",
     kestrin::cli::dump},
    {"save", "save IN.ref OUT.ref    lee IN y lo guarda en OUT como lo guarda el editor",
     kestrin::cli::save},
    {"shape-info", "shape-info FILE.s      carga la forma y escribe sus datos como un objeto JSON",
     kestrin::cli::shapeInfo},
    {"render",
     "render FILE.s OUT.png  dibuja la forma como la vista previa y la guarda en PNG\n"
     "                         [--size ANCHOxALTO] [--lod N] [--time T] [--latitude L]",
     kestrin::cli::render},
    {"export",
     "export [--overwrite] IN.ref OUT.ref NOMBRE...\n"
     "                         exporta los objetos nombrados de IN a OUT como el diálogo\n"
     "                         Exportar (añadiendo al final de OUT salvo con --overwrite)",
     kestrin::cli::exportObjects},
    {"check",
     "check [--deep] FILE.ref\n"
     "                         informa de las formas y texturas de la ruta que faltan;\n"
     "                         --deep carga además cada forma y busca sus texturas",
     kestrin::cli::check},
};

void printHelp() {
    std::string text = "Uso: kestrin-cli ORDEN ARGUMENTOS...\n\nÓrdenes:\n";
    for (const Command& c : commands)
        text += std::string("  ") + c.usage + "\n";
    text += "\nOpciones:\n"
            "  --help                 muestra esta ayuda\n"
            "  --version              muestra la versión\n"
            "\nEstado de salida: 0 correcto, 1 la orden encontró un problema que describe,\n"
            "2 error de uso o de lectura/escritura.\n";
    kestrin::cli::writeOutput(text);
}

// The arguments as the system gives them. A name that does not decode (bytes that are not
// UTF-8) has no text that leads back to it: it is refused rather than read or written under
// another name.
std::optional<QStringList> arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString arg = QFile::decodeName(bytes);
        if (QFile::encodeName(arg) != bytes) {
            kestrin::cli::error(
                QStringLiteral("«%1»: el nombre no es texto UTF-8 válido; cámbielo para usarlo "
                               "con kestrin-cli")
                    .arg(arg));
            return std::nullopt;
        }
        args << arg;
    }
    return args;
}

int run(int argc, char** argv) {
    // Drawing needs a GUI application; everything else runs anywhere. Without a usable
    // display the GUI application falls back to the offscreen platform instead of aborting,
    // and render then says that it has no OpenGL context.
    const std::optional<QStringList> given = arguments(argc, argv);
    if (!given) return 2;
    std::unique_ptr<QCoreApplication> app;
    if (kestrin::cli::needsGui(*given)) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kestrin-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));

    // What is left once the application has taken its own options (-platform and the like).
    std::optional<QStringList> left = arguments(argc, argv);
    if (!left) return 2;
    QStringList& args = *left;
    if (args.isEmpty()) {
        printHelp();
        return 2;
    }
    const QString first = args.takeFirst();
    if (first == u"--help" || first == u"-h") {
        printHelp();
        return 0;
    }
    if (first == u"--version") {
        kestrin::cli::writeOutput("kestrin-cli " KESTRIN_VERSION "\n");
        return 0;
    }
    for (const Command& c : commands) {
        if (first == QLatin1StringView(c.name)) {
            if (args.contains(QStringLiteral("--help"))) {
                kestrin::cli::writeOutput(std::string("Uso: kestrin-cli ") + c.usage + "\n");
                return 0;
            }
            return c.run(args);
        }
    }
    kestrin::cli::error(QStringLiteral("orden desconocida: %1 (kestrin-cli --help)").arg(first));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Output that cannot be written and memory that runs out end a command as I/O errors,
    // with a message; what the command was writing is replaced whole or not at all, so no
    // file is left half changed.
    try {
        const int status = run(argc, argv);
        kestrin::cli::finishOutput();
        return status;
    } catch (const kestrin::cli::OutputError& e) {
        kestrin::cli::error(QStringLiteral("no se puede escribir la salida: %1").arg(e.reason()));
    } catch (const std::bad_alloc&) {
        kestrin::cli::error(
            QStringLiteral("no hay memoria suficiente; ningún archivo ha cambiado"));
    }
    return 2;
}
