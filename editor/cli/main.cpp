// kestrin-cli: the editor's headless companion, for scripting and batch checks.

#include "cli/commands.h"

#include <QApplication>
#include <cstdio>
#include <memory>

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
    std::fputs(text.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Drawing needs a GUI application; everything else runs anywhere. Without a usable
    // display the GUI application falls back to the offscreen platform instead of aborting,
    // and render then says that it has no OpenGL context.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (kestrin::cli::needsGui(raw)) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kestrin-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIN_VERSION));

    QStringList args = QCoreApplication::arguments().mid(1);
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
        std::printf("kestrin-cli %s\n", KESTRIN_VERSION);
        return 0;
    }
    for (const Command& c : commands) {
        if (first == QLatin1StringView(c.name)) {
            if (args.contains(QStringLiteral("--help"))) {
                std::printf("Uso: kestrin-cli %s\n", c.usage);
                return 0;
            }
            return c.run(args);
        }
    }
    kestrin::cli::error(QStringLiteral("orden desconocida: %1 (kestrin-cli --help)").arg(first));
    return 2;
}
