// The insert dialog: its load, the type list switching the pickup list, browsing, the checks
// in order, the overwrite question and the row it writes.

#include "support.h"
#include "ui/barraestado.h"
#include "ui/camposobjeto.h"
#include "ui/nuevoobjeto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Collects the text of every entry of a combo box in index order, so a whole list can be checked
// with one comparison; an empty box gives an empty list.
QStringList items(QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all.append(box->itemText(i));
    return all;
}

// Fixture that opens the insert dialog over a main window with a REF already loaded; the dialog is
// a member so TearDown can release it before the base fixture's own teardown runs.
class InsertDialog : public EditorTest {
protected:
    std::unique_ptr<nuevoobjeto> dialog;

    // Writes the rows as the REF and opens it through the menu as a user would; only then is the
    // dialog built on the window, so it starts from the loaded catalogue.
    void open(const std::vector<ObjectRecord>& rows) {
        writeRef(ref, rows);
        openThroughMenu(ref);
        // The opening itself records messages and file requests; clearing them here leaves each
        // test seeing only what the dialog shows.
        dialogs.clearShown();
        dialog = std::make_unique<nuevoobjeto>(*window);
        dialog->show();
        // Waiting until the window is exposed lets focus and key clicks reach the dialog's
        // widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Gives the dialog's field panel Frame4; valid only after open has built the dialog.
    camposobjeto& f() { return *dialog->Frame4; }
    // The example of a new object: casa.s, Static, Casas, "Casa roja", Recta, Animación and
    // Objeto Colindante.
    void fillExample(const QString& name) {
        // keyClicks types after whatever the field already holds, so the name lands whole only in
        // an empty archivo.
        QTest::keyClicks(f().archivo, name);
        choose(f().tipo, QStringLiteral("Static"));
        // The focus goes to clase first so the typed text reaches this editable box.
        f().clase->setFocus();
        QTest::keyClicks(f().clase, QStringLiteral("Casas"));
        QTest::keyClicks(f().descripcion, QStringLiteral("Casa roja"));
        choose(f().sombra, QStringLiteral("Recta"));
        // Each click toggles a check box, so calling fillExample twice on one dialog would leave
        // both unchecked again.
        click(f().animacion);
        click(f().ocolisionable);
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
};

// The whole box a successful insert shows; comparing it entire checks text, caption, icon, buttons
// and default answer together.
const MessageRequest inserted{QStringLiteral("Objeto insertado correctamente."),
                              QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                              Buttons::ok, Answer::ok};

// Besides the fixed lists, clase is filled from the classes found in the catalogue, sorted, and
// the focus starts on ocolisionable.
TEST_F(InsertDialog, LoadsListsAndClassesButNoPickup) {
    open(sample());
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Insertar Objeto");
    EXPECT_EQ(items(f().surtidor), (QStringList{" ", "Carbón", "Diesel", "Agua"}));
    EXPECT_EQ(items(f().sombra), (QStringList{" ", "Dinámica", "Recta", "Redonda"}));
    EXPECT_EQ(items(f().alineacion), (QStringList{" ", "Ninguna", "Centrar"}));
    EXPECT_EQ(items(f().tipo).size(), 9);
    EXPECT_EQ(items(f().clase), (QStringList{"Animales", "Casas", "Surtidores", "Varios"}));
    for (QComboBox* box : {f().sombra, f().tipo, f().alineacion, f().surtidor})
        EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_FALSE(f().surtidor->isEnabled());
    EXPECT_FALSE(f().archivo->isReadOnly());
    EXPECT_EQ(f().browseButton->text(), u"&Explorar");
    EXPECT_EQ(dialog->Command1->text(), u"&Insertar");
    EXPECT_EQ(dialog->Command2->text(), u"&Cancelar");
    EXPECT_EQ(dialog->focusWidget(), f().ocolisionable);
}

TEST_F(InsertDialog, TabWalksTheFieldsAndEnterPressesNoButton) {
    open(sample());
    EXPECT_EQ(cutCaptions(dialog->Frame4), QStringList());
    choose(f().tipo, QStringLiteral("PickUp")); // so that the pickup list takes the focus
    // Fourteen presses from ocolisionable give fifteen names, the starting widget first, ending on
    // Command3.
    EXPECT_EQ(
        tabWalk(f().ocolisionable, 14),
        (QStringList{"Check5", "Check4", "Check3", "Check2", "Check1", "Combo5", "Combo4", "Combo3",
                     "Combo1", "Text2", "Text1", "Combo2", "Command1", "Command2", "Command3"}));
    // Enter in a field neither browses nor inserts.
    QTest::keyClicks(f().archivo, QStringLiteral("x.s"));
    QTest::keyClick(f().archivo, Qt::Key_Return);
    EXPECT_TRUE(dialogs.files.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(InsertDialog, OpensOnAnEmptyCatalogue) {
    // With no rows, clase has no entries and no error box is raised.
    open({});
    EXPECT_TRUE(items(f().clase).isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InsertDialog, OnlyPickUpEnablesThePickupList) {
    open(sample());
    // Choosing PickUp enables surtidor; choosing Static afterwards disables it again.
    choose(f().tipo, QStringLiteral("PickUp"));
    EXPECT_TRUE(f().surtidor->isEnabled());
    choose(f().surtidor, QStringLiteral("Agua"));
    choose(f().tipo, QStringLiteral("Static"));
    EXPECT_FALSE(f().surtidor->isEnabled());
    EXPECT_EQ(f().surtidor->currentText(), u"Agua"); // kept, and written as chosen
}

TEST_F(InsertDialog, BrowsePutsTheBareFileName) {
    open(sample());
    QTest::keyClicks(f().archivo, QStringLiteral("escrito.s"));
    // The two scripted answers are used one per press: the first, a cancel, leaves the typed name
    // alone; the second gives a full path of which only the last part goes into archivo.
    dialogs.chooseFile(std::nullopt).chooseFile(QStringLiteral("/otra/carpeta/Farola.s"));
    click(f().browseButton);
    EXPECT_EQ(f().archivo->text(), u"escrito.s");
    click(f().browseButton);
    EXPECT_EQ(f().archivo->text(), u"Farola.s");
    ASSERT_EQ(dialogs.files.size(), 2u);
    // The request starts in the REF's folder plus shapes/, with the filter in the "caption
    // |pattern|" form that nameFilters turns into toolkit filters.
    EXPECT_EQ(dialogs.files[0].startFolder, window->carpetaref() + QStringLiteral("shapes/"));
    EXPECT_EQ(dialogs.files[0].filter, u"Objetos 3D |*.s| Texturas |*.ace");
    EXPECT_EQ(dialogs.files[0].kind, FileRequest::Kind::open);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InsertDialog, ChecksFieldsInOrderAndKeepsTheDialog) {
    open(sample());
    // Each case names the error the next press of Insertar must show and the filling that gets
    // past it, so the four checks are met in the order archivo, descripcion, clase, tipo.
    struct Case {
        const char* told;
        std::function<void(camposobjeto&)> fill;
    } cases[] = {
        {"Debe especificar un archivo *.s", [](camposobjeto& c) { c.archivo->setText("n.s"); }},
        {"Debe especificar una descripción", [](camposobjeto& c) { c.descripcion->setText("  "); }},
        {"Debe especificar una clase", [](camposobjeto& c) { c.clase->setEditText("Nueva"); }},
        {"Debe especificar el tipo de objeto",
         [](camposobjeto& c) { choose(c.tipo, QStringLiteral("Hazard")); }},
    };
    // Press, expect exactly that one error with the dialog still open, then fill the field so the
    // next press reaches the following check; after archivo becomes "n.s" the second press stops
    // at the description.
    for (const Case& c : cases) {
        dialogs.clearShown();
        click(dialog->Command1);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], errorMessage(QString::fromUtf8(c.told)));
        EXPECT_TRUE(dialog->isVisible());
        // Two spaces are enough to pass the description check, since the third press reaches
        // clase, and "Nueva", a class not in the list, passes on to tipo.
        c.fill(f());
    }
    // The last filling is never followed by a press, so nothing was inserted: no change flagged
    // and the same five names listed.
    EXPECT_FALSE(window->cambios());
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(InsertDialog, NewNameIsInsertedListedAndCounted) {
    open(sample());
    fillExample(QStringLiteral("casona.s"));
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{inserted});
    // The shown shadow "Recta" is stored as "Rect", each ticked box as "1", and surtidor, never
    // chosen, as an empty string.
    ObjectRecord expected = row("Static", "casona.s", "Casas", "Casa roja");
    expected.sombra = QStringLiteral("Rect");
    expected.animacion = QStringLiteral("1");
    expected.ocolisionable = QStringLiteral("1");
    expected.surtidor = QString();
    EXPECT_EQ(rowsNamed(QStringLiteral("casona.s")), std::vector<ObjectRecord>{expected});
    // casona.s sorts between casa.s and deposito.s, and the count in panel 3 goes from 5 to 6.
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "casa.s", "casa.s", "casona.s", "deposito.s",
                                     "Zorro.s"}));
    EXPECT_EQ(window->barraestado->panel(3), u"6 objetos");
    EXPECT_TRUE(window->cambios());
    // After the confirmation box the dialog closes with Accepted.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(InsertDialog, ExistingNameAsksBeforeReplacingAllItsRows) {
    open(sample());
    fillExample(QStringLiteral("CASA.S")); // names compare letter case aside

    // The queued No answers the overwrite question: the dialog stays, both casa.s rows remain and
    // nothing is flagged.
    dialogs.answer(Answer::no);
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{overwrite(QStringLiteral("CASA.S"))});
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->cambios());

    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    click(dialog->Command1);
    // With Yes, the overwrite question comes first and the confirmation second.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], inserted);
    const std::vector<ObjectRecord> now = rowsNamed(QStringLiteral("casa.s"));
    // Both earlier casa.s rows are replaced by one row, which keeps the typed letter case CASA.S.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].archivo, u"CASA.S");
    EXPECT_EQ(now[0].descripcion, u"Casa roja");
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InsertDialog, FailedInsertKeepsTheOldRows) {
    open(sample());
    fillExample(QStringLiteral("casa.s"));
    f().clase->setEditText(QString(300, u'c')); // too wide for the class column
    // Yes answers the overwrite question; the write that follows then fails, so the error box
    // comes second.
    dialogs.answer(Answer::yes);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    // The failed insert leaves both earlier casa.s rows in place, the dialog open and no change
    // flagged.
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->cambios());
}

TEST_F(InsertDialog, CancelWritesNothing) {
    open(sample());
    fillExample(QStringLiteral("nuevo.s"));
    // Command2 closes the dialog without writing a row or showing a box.
    click(dialog->Command2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(rowsNamed(QStringLiteral("nuevo.s")).empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
