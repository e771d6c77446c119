// Takes the user guide's pictures of the editor, with a small made-up route open:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/ayuda_capturas data/ayuda/imagenes
// Settings, the Wine prefix and the route live in a temporary folder, so the user's own are
// never touched. The house shown in the preview is ruta/casa_roja.s beside this file.

#include "core/funciones.h"
#include "core/programstart.h"
#include "core/record.h"
#include "core/scripteddialogs.h"
#include "ui/buscar.h"
#include "ui/camposobjeto.h"
#include "ui/clasesusadas.h"
#include "ui/comparar.h"
#include "ui/exportar.h"
#include "ui/importar.h"
#include "ui/masivo.h"
#include "ui/nuevoobjeto.h"
#include "ui/principal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using kestrin::ObjectRecord;

// Builds a record from the five text fields the pictures need; the other fields keep their
// defaults. A record with no sombra gets an empty one.
ObjectRecord object(const char* tipo, const char* archivo, const char* clase,
                    const char* descripcion, const char* sombra = "") {
    ObjectRecord r;
    r.tipo = QString::fromUtf8(tipo);
    r.archivo = QString::fromUtf8(archivo);
    r.clase = QString::fromUtf8(clase);
    r.descripcion = QString::fromUtf8(descripcion);
    r.sombra = QString::fromUtf8(sombra);
    return r;
}

// Nineteen objects for the window to show. The red house and the coal pickup are built first
// because each also needs one more field set. casa_roja.s is the only one whose shape file exists
// in the route.
std::vector<ObjectRecord> demoRoute() {
    ObjectRecord casa =
        object("Static", "casa_roja.s", "Casas", "Casa roja de dos aguas", "Dynamic");
    casa.ocolisionable = QStringLiteral("1");
    ObjectRecord carbonera = object("Pickup", "carbonera.s", "Surtidores", "Carbonera", "Rect");
    carbonera.surtidor = QStringLiteral("_FUEL_COAL_");
    return {casa,
            carbonera,
            object("Static", "almacen_grande.s", "Industria", "Almacén grande", "Rect"),
            object("Static", "arbol_pino1.s", "Vegetación", "Pino 1", "Round"),
            object("Static", "arbol_pino2.s", "Vegetación", "Pino 2", "Round"),
            object("Static", "arbol_roble.s", "Vegetación", "Roble", "Round"),
            object("Static", "caseta_guarda.s", "Casas", "Caseta del guarda"),
            object("Static", "casa_blanca.s", "Casas", "Casa blanca", "Dynamic"),
            object("Static", "estacion_pequena.s", "Estaciones", "Estación pequeña", "Dynamic"),
            object("Platform", "anden_20m.s", "Andenes", "Andén de 20 m"),
            object("Siding", "apartadero.s", "Vías", "Apartadero"),
            object("Hazard", "vaca.s", "Animales", "Vaca"),
            object("LevelCr", "paso_nivel.s", "Pasos a nivel", "Paso a nivel con barreras"),
            object("Pickup", "aguada.s", "Surtidores", "Aguada"),
            object("Static", "senal_km.s", "Señales", "Poste kilométrico"),
            object("Static", "puente_piedra.s", "Puentes", "Puente de piedra", "Dynamic"),
            object("Transfer", "hierba.ace", "Texturas", "Hierba"),
            object("Static", "valla_madera.s", "Vallas", "Valla de madera"),
            object("Carspawner", "coches.s", "Tráfico", "Coches")};
}

// Waits with the event loop running. The extra processEvents then delivers anything posted in the
// last moment, so a grab sees the updated widgets.
void settle(int ms) {
    QTest::qWait(ms);
    QCoreApplication::processEvents();
}

// Another route's objects, to import from.
std::vector<ObjectRecord> otherRoute() {
    // casa_roja.s is also a name in the demo route, so the two catalogues share one file name.
    return {object("Static", "molino.s", "Industria", "Molino de agua", "Dynamic"),
            object("Static", "granero.s", "Casas", "Granero de madera", "Dynamic"),
            object("Static", "casa_roja.s", "Casas", "Casa roja", "Dynamic"),
            object("Static", "farola.s", "Alumbrado", "Farola"),
            object("Platform", "anden_40m.s", "Andenes", "Andén de 40 m"),
            object("Static", "ermita.s", "Iglesias", "Ermita")};
}

// On failure it writes a message to stderr and returns false, and main gives up on that step.
bool writeRef(const QString& path, const std::vector<ObjectRecord>& rows) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(kestrin::refFileBytes(rows)) >= 0)
        return true;
    std::fprintf(stderr, "ayuda_capturas: cannot write %s\n", qPrintable(path));
    return false;
}

// Adds every exact match to the selection and makes each one current in turn, so the last match
// ends up current and scrolled into view. A name that is not listed does nothing. Earlier
// selections are not cleared, so two calls can leave two rows selected if the list allows it.
void select(QListWidget* list, const char* name) {
    for (QListWidgetItem* item : list->findItems(QString::fromUtf8(name), Qt::MatchExactly)) {
        item->setSelected(true);
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
}

// The path goes to stdout only on success, so standard output lists exactly the pictures that were
// written.
bool save(const QImage& image, const QDir& out, const char* name) {
    const QString path = out.filePath(QLatin1StringView(name));
    if (image.save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "ayuda_capturas: cannot write %s\n", qPrintable(path));
    return false;
}

// A dialog's picture once it has settled; the dialog is closed after.
bool shoot(QWidget& dialog, const QDir& out, const char* name) {
    // Gives the dialog time to lay out and paint before the grab.
    settle(100);
    const bool saved = save(dialog.grab().toImage(), out, name);
    // The dialog is closed whether or not the save worked.
    dialog.close();
    return saved;
}

// Every menu of the bar, side by side, each under its own title.
QImage menus(kestrin::principal& window) {
    QMenuBar* bar = window.menuBar();
    std::vector<std::pair<QString, QImage>> opened;
    for (QAction* a : bar->actions()) {
        QMenu* menu = a->menu();
        // Each menu pops up under its own title in the bar and is hidden again once grabbed, so
        // only one is open at a time.
        menu->popup(bar->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
        settle(100);
        // Removing '&' strips the shortcut marker from the title text.
        opened.emplace_back(a->text().remove(u'&'), menu->grab().toImage());
        menu->hide();
    }
    QFont bold = window.font();
    bold.setBold(true);
    // With gap 16, two menus 200 and 150 px wide give a width of 16 + 216 + 166 = 398. The height
    // is the tallest menu plus the title row and one gap.
    const int title = QFontMetrics(bold).height() + 6, gap = 16;
    int width = gap, height = 0;
    for (const auto& [name, image] : opened) {
        width += image.width() + gap;
        height = std::max(height, title + image.height() + gap);
    }
    QImage all(width, height, QImage::Format_ARGB32);
    // The uncovered parts of the canvas take the window's background colour.
    all.fill(window.palette().color(QPalette::Window));
    QPainter p(&all);
    p.setFont(bold);
    int x = gap;
    for (const auto& [name, image] : opened) {
        p.drawText(QRect(x, 0, image.width(), title), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.drawImage(x, title, image);
        x += image.width() + gap;
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The environment is set before QApplication exists, so settings and Wine look only inside the
    // temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("WINEPREFIX", (home.path() + QStringLiteral("/wine")).toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A wrong argument count ends the program with 2, before any file is made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ayuda_capturas FOLDER\n");
        return 2;
    }
    const QDir out(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath()); // before any chdir
    // The folder comes from a macro fixed when the program is built. It holds ruta/casa_roja.s.
    const QString source = QStringLiteral(KESTRIN_AYUDA_SOURCE);

    const QDir route(home.filePath(QStringLiteral("Train Simulator/ROUTES/Demo")));
    // mkpath creates Demo and shapes under it in one call.
    route.mkpath(QStringLiteral("shapes"));
    QFile::copy(source + QStringLiteral("/ruta/casa_roja.s"),
                route.filePath(QStringLiteral("shapes/casa_roja.s")));
    const QString ref = route.filePath(QStringLiteral("Demo.ref"));
    // Without the REF file there is nothing to show, so the program stops with 1 before any window
    // opens.
    if (!writeRef(ref, demoRoute())) return 1;

    kestrin::ScriptedDialogs dialogs;
    kestrin::DetachedStarter starter;
    // The catalogue path also lies inside the temporary home.
    kestrin::principal window(dialogs, starter, home.filePath(QStringLiteral("kestrin.dre")));
    window.resize(960, 560);
    window.show();
    // If the window is never exposed, no picture is taken and the exit code is 1.
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.abrirarchivo(ref);
    window.seleccionar(QStringLiteral("casa_roja.s"));
    settle(500);

    // Each later step is written save(...) && ok with the save first. That way every picture is
    // still taken after an earlier failure, while ok remembers the failure.
    bool ok = save(window.grab().toImage(), out, "principal.png");
    ok = save(menus(window), out, "menus.png") && ok;

    kestrin::nuevoobjeto insert(window);
    insert.show();
    settle(100);
    // The form is filled in before the grab, so the picture shows a complete new entry.
    insert.Frame4->archivo->setText(QStringLiteral("granero.s"));
    insert.Frame4->tipo->setCurrentText(QStringLiteral("Static"));
    insert.Frame4->clase->setCurrentText(QStringLiteral("Casas"));
    insert.Frame4->descripcion->setText(QStringLiteral("Granero de madera"));
    insert.Frame4->sombra->setCurrentText(QStringLiteral("Dinámica"));
    ok = shoot(insert, out, "insertar.png") && ok;

    kestrin::exportar exporting(window);
    exporting.show();
    // The three houses are selected without setting a current item. A missing name is skipped.
    for (const char* name : {"casa_blanca.s", "casa_roja.s", "caseta_guarda.s"})
        for (QListWidgetItem* item :
             exporting.List1->findItems(QLatin1StringView(name), Qt::MatchExactly)) {
            item->setSelected(true);
            exporting.List1->scrollToItem(item);
        }
    ok = shoot(exporting, out, "exportar.png") && ok;

    kestrin::comparar report(window); // only the house's shape is in the made-up route
    report.show();
    ok = shoot(report, out, "comparar.png") && ok;

    // A package of new shapes copied to the route: the mass insert lists them.
    for (const char* name : {"granero.s", "molino.s", "farola.s", "ermita.s", "HORREO.S"})
        QFile::copy(source + QStringLiteral("/ruta/casa_roja.s"),
                    route.filePath(QStringLiteral("shapes/") + QLatin1StringView(name)));
    // The five copies must already be in shapes when the dialog's folder is passed back to
    // cambiarcarpeta.
    kestrin::masivo mass(window);
    mass.show();
    mass.cambiarcarpeta(mass.carpeta());
    mass.Frame4->tipo->setCurrentText(QStringLiteral("Static"));
    mass.Frame4->clase->setCurrentText(QStringLiteral("Casas"));
    mass.Frame4->descripcion->setText(QStringLiteral("Casas del pueblo"));
    mass.Frame4->sombra->setCurrentText(QStringLiteral("Dinámica"));
    mass.Frame4->ocolisionable->setChecked(true);
    // Only three of the five copies are ticked, so the picture shows both checked and unchecked
    // rows.
    for (const char* name : {"granero.s", "HORREO.S", "molino.s"})
        for (QListWidgetItem* item :
             mass.List1->findItems(QLatin1StringView(name), Qt::MatchExactly))
            item->setCheckState(Qt::Checked);
    ok = shoot(mass, out, "masivo.png") && ok;

    const QString other = route.filePath(QStringLiteral("Otra.ref"));
    // The second catalogue must be written and its header found before the import dialog opens.
    // Otherwise that picture is skipped and the run counts as failed.
    if (writeRef(other, otherRoute()) &&
        kestrin::cargarref(*window.catalogo(), other + QStringLiteral("||preimp")).headerFound) {
        kestrin::importar importing(window);
        importing.show();
        select(importing.List1, "ermita.s");
        select(importing.List1, "molino.s");
        ok = shoot(importing, out, "importar.png") && ok;
    } else {
        ok = false;
    }

    kestrin::buscar search(window);
    search.show();
    search.Text1->setText(QStringLiteral("cas*"));
    // The search runs before the selection, so the result list already holds casa_roja.s when
    // select looks for it.
    search.buscarobjeto();
    select(search.List1, "casa_roja.s");
    ok = shoot(search, out, "buscar.png") && ok;

    kestrin::clasesusadas classes(window);
    classes.show();
    // The class is chosen before the file in List2.
    select(classes.List1, "Vegetación");
    select(classes.List2, "arbol_roble.s");
    ok = shoot(classes, out, "clases.png") && ok;
    // The exit code is 0 only if every picture was saved.
    return ok ? 0 : 1;
}
