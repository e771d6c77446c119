// The detail panel: showing a row by the token/label tables, saving it back, deleting, the
// external viewer, and names that are listed but no longer stored.

#include "core/etiquetas.h"
#include "core/settings.h"
#include "support.h"
#include "ui/barraestado.h"
#include "ui/camposobjeto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Every test starts with the sample REF open, its opening messages cleared, and nothing selected.
class DetailPanel : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        writeRef(ref, sample());
        openThroughMenu(ref);
        dialogs.clearShown();
    }
    // The detail panel, Frame4 of the main window.
    camposobjeto& f() { return *window->Frame4; }
    // What the panel shows, in one line per control.
    QStringList shown() {
        camposobjeto& c = f();
        // A disabled pickup combo gets " (off)" added. The flags are five 0/1 digits in the order
        // animacion, nodirlight, storematrix, tunnelentrance, ocolisionable, so only the first and
        // last checked reads 10001.
        return {c.archivo->text(),
                c.tipo->currentText(),
                c.clase->currentText(),
                c.descripcion->text(),
                c.sombra->currentText(),
                c.alineacion->currentText(),
                c.surtidor->currentText() + (c.surtidor->isEnabled() ? "" : " (off)"),
                QString::number(c.animacion->isChecked()) +
                    QString::number(c.nodirlight->isChecked()) +
                    QString::number(c.storematrix->isChecked()) +
                    QString::number(c.tunnelentrance->isChecked()) +
                    QString::number(c.ocolisionable->isChecked())};
    }
};

const MessageRequest savedFields{QStringLiteral("Los datos han sido guardados correctamente"),
                                 QStringLiteral("Kestrin 1.0 - Aviso"), Icon::information,
                                 Buttons::ok, Answer::ok};

TEST_F(DetailPanel, SelectionShowsTheRowAsLabels) {
    struct Case {
        const char* name;
        QStringList shown; // file, type, class, description, shadow, alignment, pickup, flags
    } cases[] = {
        // "Pickup" as the reader stores it: the list shows "PickUp" and the pickup list applies.
        {"deposito.s",
         {"deposito.s", "PickUp", "Surtidores", "Carbonera", "Recta", "Centrar", "Carbón",
          "10001"}},
        // Two rows of one name: the last one shows; a water token on a non-pickup shows blank.
        {"casa.s", {"casa.s", "Static", "Casas", "Casa azul", " ", " ", "  (off)", "00100"}},
        {"apartadero.s", {"apartadero.s", "Siding", "", "d", " ", " ", "  (off)", "00000"}},
    };
    // Before any click the panel is disabled.
    EXPECT_FALSE(window->Frame4->isEnabled());
    for (const Case& c : cases) {
        clickRow(*window, QString::fromUtf8(c.name));
        EXPECT_EQ(shown(), c.shown) << c.name;
        // Choosing a stored row enables both Frame4 and Frame5.
        EXPECT_TRUE(window->Frame4->isEnabled());
        EXPECT_TRUE(window->Frame5->isEnabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailPanel, KeysShowTheEntryAndAClickOnItShowsItAgain) {
    // The list taking the focus marks an entry without choosing it: nothing is shown.
    window->activateWindow();
    // The window must be active for setFocus to move the keyboard focus into the list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->objetos->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(window->Frame4->isEnabled());
    EXPECT_EQ(f().archivo->text(), QString());

    clickRow(*window, QStringLiteral("apartadero.s"));
    // Key_Down moves from apartadero.s to the next entry, casa.s, and shows it.
    QTest::keyClick(window->objetos, Qt::Key_Down);
    EXPECT_EQ(f().archivo->text(), u"casa.s");
    f().descripcion->setText(QStringLiteral("a medio escribir"));
    clickRow(*window, QStringLiteral("casa.s")); // already the current entry
    // Clicking the current entry reloads it and drops the unsaved description.
    EXPECT_EQ(f().descripcion->text(), u"Casa azul");
}

TEST_F(DetailPanel, TabWalksTheFieldsInTheirOrder) {
    clickRow(*window, QStringLiteral("deposito.s")); // a pickup: its list takes the focus too
    // Starting at sombra, eleven Tab presses visit twelve widgets, listed by object name.
    EXPECT_EQ(tabWalk(f().sombra, 11),
              (QStringList{"Combo2", "Text1", "Text2", "Combo1", "Combo3", "Combo4", "Combo5",
                           "Check1", "Check2", "Check3", "Check4", "Check5"}));
}

TEST_F(DetailPanel, SavingWritesTokensToEveryRowOfTheName) {
    clickRow(*window, QStringLiteral("casa.s"));
    choose(f().sombra, QStringLiteral("Redonda"));
    choose(f().alineacion, QStringLiteral("Ninguna"));
    f().clase->setFocus();
    f().clase->lineEdit()->selectAll();
    // After selectAll, typing into the editable class combo replaces its text.
    QTest::keyClicks(f().clase, QStringLiteral("Casas Nuevas"));
    f().descripcion->selectAll();
    QTest::keyClicks(f().descripcion, QStringLiteral("   ")); // blanks pass
    click(f().animacion);
    // The flags go from the shown 00100 to 10000: animacion is turned on and storematrix off.
    click(f().storematrix);
    click(window->Command3);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], savedFields);
    EXPECT_TRUE(window->cambios());
    ObjectRecord expected = row("Static", "casa.s", "Casas Nuevas", "   ");
    // The labels Redonda and Ninguna are stored as the tokens Round and None.
    expected.sombra = QStringLiteral("Round");
    expected.alineacion = QStringLiteral("None");
    expected.animacion = QStringLiteral("1");
    expected.surtidor = QString(); // a non-pickup's pickup is written empty
    // Both casa.s rows get the same values.
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")), (std::vector<ObjectRecord>{expected, expected}));

    // A pickup keeps its list's entry; the type is written as the list spells it.
    clickRow(*window, QStringLiteral("deposito.s"));
    choose(f().surtidor, QStringLiteral("Diesel"));
    choose(f().sombra, QStringLiteral(" "));
    click(window->Command3);
    const ObjectRecord depot = rowsNamed(QStringLiteral("deposito.s")).at(0);
    EXPECT_EQ(depot.tipo, u"PickUp");
    // The label Diesel is stored as _FUEL_DIESEL_, and the blank shadow label is stored as an
    // empty token.
    EXPECT_EQ(depot.surtidor, u"_FUEL_DIESEL_");
    EXPECT_EQ(depot.sombra, QString());
    EXPECT_EQ(depot.alineacion, u"Center");
    // The flag tokens joined together are still the shown 10001.
    EXPECT_EQ(depot.animacion + depot.nodirlight + depot.storematrix + depot.tunnelentrance +
                  depot.ocolisionable,
              u"10001");
}

TEST_F(DetailPanel, SavingRefusesEmptyFieldsInOrder) {
    clickRow(*window, QStringLiteral("casa.s"));
    const std::vector<ObjectRecord> before = rowsNamed(QStringLiteral("casa.s"));
    // All four emptied; each save names the first empty one, which is then filled.
    f().archivo->clear();
    f().descripcion->clear();
    f().clase->setEditText({});
    // Index -1 leaves the type combo with no entry.
    f().tipo->setCurrentIndex(-1);
    struct Case {
        const char* told;
        std::function<void(camposobjeto&)> fill;
    } cases[] = {
        {"Debe especificar un archivo *.s", [](camposobjeto& c) { c.archivo->setText("casa.s"); }},
        {"Debe especificar una descripción", [](camposobjeto& c) { c.descripcion->setText(" "); }},
        {"Debe especificar una clase", [](camposobjeto& c) { c.clase->setEditText("C"); }},
        {"Debe especificar el tipo de objeto", [](camposobjeto& c) { c.tipo->setCurrentIndex(0); }},
    };
    // The fields are checked in the order file, description, class, type; each fill sets only its
    // own field, so the next save names the next empty one.
    for (const Case& c : cases) {
        dialogs.clearShown();
        click(window->Command3);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], errorMessage(QString::fromUtf8(c.told)));
        EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")), before);
        c.fill(f());
    }
    // Nothing is saved even after the last fill, because the loop ends without another save.
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")), before);
    EXPECT_FALSE(window->cambios());
}

TEST_F(DetailPanel, StatementThatFailsLeavesTheRow) {
    clickRow(*window, QStringLiteral("casa.s"));
    const std::vector<ObjectRecord> before = rowsNamed(QStringLiteral("casa.s"));
    f().clase->setEditText(QString(300, u'x')); // wider than the class column
    click(window->Command3);
    // The refused statement shows one error and leaves the rows and cambios() as they were.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, u"Kestrin 1.0 - Error");
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")), before);
    EXPECT_FALSE(window->cambios());
}

TEST_F(DetailPanel, DeleteAsksAndRemovesEveryRowOfTheName) {
    clickRow(*window, QStringLiteral("casa.s"));
    const MessageRequest question{
        QStringLiteral("Se va a eliminar permanentemente el objeto casa.s del archivo REF.\r\n"
                       "¿Desea eliminarlo realmente?"),
        QStringLiteral("Kestrin 1.0 - Aviso"), Icon::information, Buttons::yesNo, Answer::no};

    // Answering no keeps both rows and leaves the change flag unset.
    dialogs.answer(Answer::no);
    click(window->Command2);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{question});
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_FALSE(window->cambios());

    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    click(window->Command2);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // Index 1, because the question is message 0.
    EXPECT_EQ(dialogs.messages[1],
              (MessageRequest{QStringLiteral("El archivo ha sido borrado con éxito."),
                              QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                              Buttons::ok, Answer::ok}));
    EXPECT_TRUE(rowsNamed(QStringLiteral("casa.s")).empty());
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "deposito.s", "Zorro.s"}));
    // Status panel 3 counts the names left in the list.
    EXPECT_EQ(window->barraestado->panel(3), u"3 objetos");
    // Nothing is selected now: the panel shows nothing, and its buttons have nothing to act
    // on.
    EXPECT_EQ(f().archivo->text(), QString());
    EXPECT_EQ(f().descripcion->text(), QString());
    EXPECT_EQ(f().tipo->currentText(), QString());
    EXPECT_FALSE(window->Frame4->isEnabled());
    EXPECT_FALSE(window->Frame5->isEnabled());
    dialogs.clearShown();
    // With nothing selected, both buttons stay silent.
    click(window->Command3);
    click(window->Command2);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailPanel, ListedNameWithoutRowCountsAsNoSelection) {
    window->catalogo()->remove(QStringLiteral("Zorro.s")); // as another dialog would
    clickRow(*window, QStringLiteral("Zorro.s"));
    EXPECT_TRUE(dialogs.messages.empty());
    // Clicking the stale name selects nothing and leaves the panel disabled.
    EXPECT_EQ(window->objetos->selectedItems().size(), 0);
    EXPECT_FALSE(window->Frame4->isEnabled());
    click(window->Command3); // disabled and nothing selected: nothing happens
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DetailPanel, ViewerGetsTheShapePathAsOneArgument) {
    // The file is made as Ruta/Shapes/Casa.S, spelled differently from the row's casa.s; writeRef
    // with no rows just puts a file there, and the launch is expected to use this on-disk
    // spelling.
    QDir().mkpath(dir.filePath(QStringLiteral("Ruta/Shapes")));
    writeRef(dir.filePath(QStringLiteral("Ruta/Shapes/Casa.S")), {});
    clickRow(*window, QStringLiteral("casa.s"));

    click(window->Command1); // no viewer chosen yet
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              (MessageRequest{QStringLiteral("No se ha podido encontrar la ruta hacia el Lunetta."
                                             "\r\nPuede especificarla en el menú Opciones > Ruta "
                                             "Lunetta"),
                              QStringLiteral("Kestrin 1.0 - Gestión de Errores"), Icon::exclamation,
                              Buttons::ok, Answer::ok}));
    EXPECT_TRUE(starter.launches.empty());

    // A path with a space: it is passed whole as the program, with the shape path as the single
    // argument.
    settings::setLunetta(QStringLiteral("/opt/mi visor/lunetta"));
    dialogs.clearShown();
    click(window->Command1);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(starter.launches.size(), 1u);
    EXPECT_EQ(starter.launches[0], (Launch{QStringLiteral("/opt/mi visor/lunetta"),
                                           {dir.filePath(QStringLiteral("Ruta/Shapes/Casa.S"))}}));

    starter.succeed = false;
    // When the starter reports failure, one error message is shown.
    click(window->Command1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, u"Kestrin 1.0 - Error");
}

} // namespace
