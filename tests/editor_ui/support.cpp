/*
 * Shared helpers for the editor window suites. A file-scope TemporaryHome points HOME, the config
 * folder and the Wine prefix at a temporary folder, and a global gtest environment owns the one
 * QApplication for the whole run. Free helpers build REF rows, write REF files, plant a failing
 * SQL trigger, and drive widgets with real clicks and key presses. EditorTest::SetUp clears
 * settings and the Wine prefix before it builds and shows the main window. TearDown destroys the
 * window first, then fails if any dialog appeared that the test had not scripted.
 */
#include "support.h"

#include "core/catalogue_testing.h"
#include "core/funciones.h"
#include "temporary_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTest>

namespace kestrin::test {

namespace {

// Built during static initialization, before the environment's SetUp creates the application, so
// the environment variables are in place before the first settings access.
const TemporaryHome home;

class Application : public ::testing::Environment {
public:
    void SetUp() override {
        // These are static because QApplication keeps references to argc and argv for its whole
        // life.
        static int argc = 1;
        static char name[] = "editor_ui";
        static char* argv[] = {name, nullptr};
        // Qt requires this attribute to be set before the QApplication is constructed.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the editor starts
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// gtest takes ownership of the environment and runs its SetUp before the first test.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new Application);

} // namespace

ObjectRecord row(const char* tipo, const char* archivo, const char* clase,
                 const char* descripcion) {
    ObjectRecord r;
    r.tipo = QString::fromUtf8(tipo);
    r.archivo = QString::fromUtf8(archivo);
    r.clase = QString::fromUtf8(clase);
    r.descripcion = QString::fromUtf8(descripcion);
    return r;
}

void writeRef(const QString& path, const std::vector<ObjectRecord>& rows) {
    // The parent folder is created first, so a path such as Ruta/ruta.ref opens even when Ruta
    // does not yet exist.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(refFileBytes(rows));
}

void refuseInsertsOf(Catalogue& catalogue, const char* name) {
    // The trigger aborts each insert into abrir whose archivo equals name, with the message 'disco
    // lleno'. Because it is TEMP, it lasts only for this database connection.
    const QByteArray trigger = "CREATE TEMP TRIGGER refuse BEFORE INSERT ON abrir WHEN "
                               "NEW.archivo = '" +
                               QByteArray(name) + "' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END";
    CatalogueTesting::execute(catalogue, trigger.constData());
}

MessageRequest overwrite(const QString& name) {
    return {QStringLiteral("El archivo ") + name +
                QStringLiteral(" ya se encuentra registrado en el REF. ¿Desea sobreescribir sus "
                               "datos?"),
            QStringLiteral("Kestrin 1.0 - Aviso"), Icon::exclamation, Buttons::yesNo, Answer::no};
}

void clearSettings() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestrin"),
              QStringLiteral("Kestrin"))
        .clear();
}

void click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void choose(QComboBox* box, const QString& entry) {
    // findText returns -1 when the entry is absent, and the assert then reports which entry is
    // missing.
    const int index = box->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    box->setFocus();
    // Home moves to index 0 and each Down moves one step. For an entry at index 3, that is Home
    // and then three Downs, and the final check confirms the keyboard reached it.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), entry);
}

void clickRow(principal& window, const QString& name) {
    const auto found = window.objetos->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    // Scrolling first keeps the item's rectangle inside the viewport, where the click lands on it.
    window.objetos->scrollToItem(found.first());
    const QRect where = window.objetos->visualItemRect(found.first());
    QTest::mouseClick(window.objetos->viewport(), Qt::LeftButton, {}, where.center());
    // Lets the handlers for the selection change run before the caller checks the result.
    QCoreApplication::processEvents();
}

QStringList tabWalk(QWidget* start, int presses) {
    QWidget* window = start->window();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    start->setFocus(Qt::TabFocusReason);
    // Climbs to the nearest named ancestor, so an unnamed inner box reports its control's name. A
    // widget with no named ancestor yields an empty string.
    const auto named = [](QWidget* w) {
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    // The walk holds presses + 1 names, starting with where the focus first lands.
    QStringList walk{named(QApplication::focusWidget())};
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk.append(named(QApplication::focusWidget()));
    }
    return walk;
}

QStringList cutCaptions(QWidget* parent) {
    QStringList cut;
    for (QWidget* w : parent->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QCheckBox*>(w)) continue;
        // A width below the size hint means the caption is drawn cut off.
        if (w->width() < w->sizeHint().width()) cut.append(w->objectName());
    }
    return cut;
}

void EditorTest::SetUp() {
    clearSettings();
    QDir(qEnvironmentVariable("WINEPREFIX")).removeRecursively();
    window = std::make_unique<principal>(dialogs, starter, catalogue);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void EditorTest::TearDown() {
    // The window goes first, so any dialogs raised while it is destroyed are recorded before the
    // check.
    window.reset();
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join(u'\n').toStdString();
}

std::vector<ObjectRecord> EditorTest::sample() {
    ObjectRecord pickup = row("Pickup", "deposito.s", "Surtidores", "Carbonera");
    pickup.surtidor = QStringLiteral("_fuel_coal_");
    pickup.sombra = QStringLiteral("RECT");
    pickup.alineacion = QStringLiteral("center");
    pickup.animacion = QStringLiteral("1");
    pickup.ocolisionable = QStringLiteral("1");
    ObjectRecord casa = row("Static", "casa.s", "Casas", "Casa roja");
    casa.sombra = QStringLiteral("dynamic");
    casa.nodirlight = QStringLiteral("1");
    casa.tunnelentrance = QStringLiteral("0");
    ObjectRecord casaOtra = row("Static", "casa.s", "Casas", "Casa azul");
    casaOtra.storematrix = QStringLiteral("1");
    casaOtra.surtidor = QStringLiteral("_FUEL_WATER_"); // not a pickup: shows blank
    // Two of these rows share casa.s, one has an empty archivo and one has an empty class.
    return {
        row("Siding", "apartadero.s", ""),   pickup, casa, casaOtra, row("Static", "", "Varios"),
        row("Hazard", "Zorro.s", "Animales")};
}

void EditorTest::openThroughMenu(const QString& path) {
    // The scripted answer is queued before the menu action runs and asks for a file.
    dialogs.chooseFile(path);
    window->mnuabrirref->trigger();
}

QStringList EditorTest::listed() const {
    QStringList names;
    for (int i = 0; i < window->objetos->count(); ++i)
        names.append(window->objetos->item(i)->text());
    return names;
}

std::vector<ObjectRecord> EditorTest::rowsNamed(const QString& name) {
    return window->catalogo()->objectsNamed(name);
}

} // namespace kestrin::test
