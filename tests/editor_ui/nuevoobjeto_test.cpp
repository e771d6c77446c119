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

QStringList items(QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all.append(box->itemText(i));
    return all;
}

class InsertDialog : public EditorTest {
protected:
    std::unique_ptr<nuevoobjeto> dialog;

    void open(const std::vector<ObjectRecord>& rows) {
        writeRef(ref, rows);
        openThroughMenu(ref);
        dialogs.clearShown();
        dialog = std::make_unique<nuevoobjeto>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    camposobjeto& f() { return *dialog->Frame4; }
    // The example of a new object: casa.s, Static, Casas, "Casa roja", Recta, Animación and
    // Objeto Colindante.
    void fillExample(const QString& name) {
        QTest::keyClicks(f().Text1, name);
        choose(f().Combo3, QStringLiteral("Static"));
        f().Combo1->setFocus();
        QTest::keyClicks(f().Combo1, QStringLiteral("Casas"));
        QTest::keyClicks(f().Text2, QStringLiteral("Casa roja"));
        choose(f().Combo2, QStringLiteral("Recta"));
        click(f().Check1);
        click(f().Check5);
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
};

const MessageRequest inserted{QStringLiteral("Objeto insertado correctamente."),
                              QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                              Buttons::ok, Answer::ok};

TEST_F(InsertDialog, LoadsListsAndClassesButNoPickup) {
    open(sample());
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Insertar Objeto");
    EXPECT_EQ(items(f().Combo5), (QStringList{" ", "Carbón", "Diesel", "Agua"}));
    EXPECT_EQ(items(f().Combo2), (QStringList{" ", "Dinámica", "Recta", "Redonda"}));
    EXPECT_EQ(items(f().Combo4), (QStringList{" ", "Ninguna", "Centrar"}));
    EXPECT_EQ(items(f().Combo3).size(), 9);
    EXPECT_EQ(items(f().Combo1), (QStringList{"Animales", "Casas", "Surtidores", "Varios"}));
    for (QComboBox* box : {f().Combo2, f().Combo3, f().Combo4, f().Combo5})
        EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_FALSE(f().Combo5->isEnabled());
    EXPECT_FALSE(f().Text1->isReadOnly());
    EXPECT_EQ(f().Command3->text(), u"&Explorar");
    EXPECT_EQ(dialog->Command1->text(), u"&Insertar");
    EXPECT_EQ(dialog->Command2->text(), u"&Cancelar");
    EXPECT_EQ(dialog->focusWidget(), f().Check5);
}

TEST_F(InsertDialog, TabWalksTheFieldsAndEnterPressesNoButton) {
    open(sample());
    EXPECT_EQ(cutCaptions(dialog->Frame4), QStringList());
    choose(f().Combo3, QStringLiteral("PickUp")); // so that the pickup list takes the focus
    EXPECT_EQ(
        tabWalk(f().Check5, 14),
        (QStringList{"Check5", "Check4", "Check3", "Check2", "Check1", "Combo5", "Combo4", "Combo3",
                     "Combo1", "Text2", "Text1", "Combo2", "Command1", "Command2", "Command3"}));
    // Enter in a field neither browses nor inserts.
    QTest::keyClicks(f().Text1, QStringLiteral("x.s"));
    QTest::keyClick(f().Text1, Qt::Key_Return);
    EXPECT_TRUE(dialogs.files.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(InsertDialog, OpensOnAnEmptyCatalogue) {
    open({});
    EXPECT_TRUE(items(f().Combo1).isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InsertDialog, OnlyPickUpEnablesThePickupList) {
    open(sample());
    choose(f().Combo3, QStringLiteral("PickUp"));
    EXPECT_TRUE(f().Combo5->isEnabled());
    choose(f().Combo5, QStringLiteral("Agua"));
    choose(f().Combo3, QStringLiteral("Static"));
    EXPECT_FALSE(f().Combo5->isEnabled());
    EXPECT_EQ(f().Combo5->currentText(), u"Agua"); // kept, and written as chosen
}

TEST_F(InsertDialog, BrowsePutsTheBareFileName) {
    open(sample());
    QTest::keyClicks(f().Text1, QStringLiteral("escrito.s"));
    dialogs.chooseFile(std::nullopt).chooseFile(QStringLiteral("/otra/carpeta/Farola.s"));
    click(f().Command3);
    EXPECT_EQ(f().Text1->text(), u"escrito.s");
    click(f().Command3);
    EXPECT_EQ(f().Text1->text(), u"Farola.s");
    ASSERT_EQ(dialogs.files.size(), 2u);
    EXPECT_EQ(dialogs.files[0].startFolder, window->carpetaref() + QStringLiteral("shapes/"));
    EXPECT_EQ(dialogs.files[0].filter, u"Objetos 3D |*.s| Texturas |*.ace");
    EXPECT_EQ(dialogs.files[0].kind, FileRequest::Kind::open);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(InsertDialog, ChecksFieldsInOrderAndKeepsTheDialog) {
    open(sample());
    struct Case {
        const char* told;
        std::function<void(camposobjeto&)> fill;
    } cases[] = {
        {"Debe especificar un archivo *.s", [](camposobjeto& c) { c.Text1->setText("n.s"); }},
        {"Debe especificar una descripción", [](camposobjeto& c) { c.Text2->setText("  "); }},
        {"Debe especificar una clase", [](camposobjeto& c) { c.Combo1->setEditText("Nueva"); }},
        {"Debe especificar el tipo de objeto",
         [](camposobjeto& c) { choose(c.Combo3, QStringLiteral("Hazard")); }},
    };
    for (const Case& c : cases) {
        dialogs.clearShown();
        click(dialog->Command1);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], errorMessage(QString::fromUtf8(c.told)));
        EXPECT_TRUE(dialog->isVisible());
        c.fill(f());
    }
    EXPECT_FALSE(window->cambios());
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(InsertDialog, NewNameIsInsertedListedAndCounted) {
    open(sample());
    fillExample(QStringLiteral("casona.s"));
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{inserted});
    ObjectRecord expected = row("Static", "casona.s", "Casas", "Casa roja");
    expected.sombra = QStringLiteral("Rect");
    expected.animacion = QStringLiteral("1");
    expected.ocolisionable = QStringLiteral("1");
    expected.surtidor = QString();
    EXPECT_EQ(rowsNamed(QStringLiteral("casona.s")), std::vector<ObjectRecord>{expected});
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "casa.s", "casa.s", "casona.s", "deposito.s",
                                     "Zorro.s"}));
    EXPECT_EQ(window->barraestado->panel(3), u"6 objetos");
    EXPECT_TRUE(window->cambios());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(InsertDialog, ExistingNameAsksBeforeReplacingAllItsRows) {
    open(sample());
    fillExample(QStringLiteral("CASA.S")); // names compare letter case aside

    dialogs.answer(Answer::no);
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{overwrite(QStringLiteral("CASA.S"))});
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->cambios());

    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], inserted);
    const std::vector<ObjectRecord> now = rowsNamed(QStringLiteral("casa.s"));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].archivo, u"CASA.S");
    EXPECT_EQ(now[0].descripcion, u"Casa roja");
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InsertDialog, FailedInsertKeepsTheOldRows) {
    open(sample());
    fillExample(QStringLiteral("casa.s"));
    f().Combo1->setEditText(QString(300, u'c')); // too wide for the class column
    dialogs.answer(Answer::yes);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->cambios());
}

TEST_F(InsertDialog, CancelWritesNothing) {
    open(sample());
    fillExample(QStringLiteral("nuevo.s"));
    click(dialog->Command2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(rowsNamed(QStringLiteral("nuevo.s")).empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
