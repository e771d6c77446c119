// The mass-insert dialog against a temporary folder tree with mixed-case names: its load and
// start folder, the lists, validation, marking, the per-file overwrite question, a file whose
// statement fails, and drives that cannot be listed.

#include "support.h"
#include "ui/barraestado.h"
#include "ui/camposobjeto.h"
#include "ui/masivo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Creates Ruta/shapes with empty files of mixed case, two that are neither shape nor texture, and
// a subfolder holding Farola.s. Each test then writes its own catalogue through open.
class MassInsert : public EditorTest {
protected:
    std::unique_ptr<masivo> dialog;
    QString shapes = dir.filePath(QStringLiteral("Ruta/shapes"));

    void SetUp() override {
        EditorTest::SetUp();
        // The route's shapes: mixed-case shapes and textures, other files, a subfolder.
        for (const char* name :
             {"ROCK.S", "tree.ACE", "casa.s", "b.s", "leeme.txt", "x.sd", "sub/Farola.s"}) {
            const QString path = shapes + u'/' + QString::fromUtf8(name);
            // Makes the folder first, for the file inside sub.
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // Writes the rows, opens them through the menu, clears the recorded dialogs and shows the
    // dialog over the main window.
    void open(const std::vector<ObjectRecord>& rows) {
        writeRef(ref, rows);
        openThroughMenu(ref);
        dialogs.clearShown();
        dialog = std::make_unique<masivo>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
    camposobjeto& f() { return *dialog->Frame4; }
    // A trailing "*" marks a checked entry, so one comparison covers both names and marks.
    QStringList files() const {
        QStringList names;
        for (int i = 0; i < dialog->List1->count(); ++i)
            names.append(dialog->List1->item(i)->text() +
                         (dialog->List1->item(i)->checkState() == Qt::Checked ? "*" : ""));
        return names;
    }
    // Marks an entry as the user does: on it, then the space bar.
    void mark(const QString& name) {
        // The name must appear exactly once. Space toggles the current entry, so calling this on
        // an already marked entry would fail the final check.
        const auto found = dialog->List1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dialog->List1->setFocus();
        dialog->List1->setCurrentItem(found.first());
        QTest::keyClick(dialog->List1, Qt::Key_Space);
        ASSERT_EQ(found.first()->checkState(), Qt::Checked);
    }
    // Fills every required field and switches both check boxes on; the shadow is chosen by its
    // label.
    void fill() {
        choose(f().tipo, QStringLiteral("Static"));
        f().clase->setEditText(QStringLiteral("Rocas"));
        f().descripcion->setText(QStringLiteral("Piedra"));
        choose(f().sombra, QStringLiteral("Redonda"));
        click(f().nodirlight);
        click(f().ocolisionable);
    }
    // The row fill() should produce: the label Redonda written as the token Round, both flags as
    // "1", and no pickup token for a Static object.
    ObjectRecord expected(const char* archivo) {
        ObjectRecord r = row("Static", archivo, "Rocas", "Piedra");
        r.sombra = QStringLiteral("Round");
        r.nodirlight = QStringLiteral("1");
        r.ocolisionable = QStringLiteral("1");
        r.surtidor = QString();
        return r;
    }
};

const MessageRequest inserted{QStringLiteral("Objetos insertados correctamente."),
                              QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                              Buttons::ok, Answer::ok};

TEST_F(MassInsert, OpensAtTheLastShapeShownWithItsShapesAndTextures) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    // Showing casa.s makes the dialog start in the folder its preview read from.
    clickRow(*window, QStringLiteral("casa.s")); // the preview reads Ruta/shapes/casa.s
    dialogs.clearShown();
    dialog = std::make_unique<masivo>(*window);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Agregar Objetos Masivamente");
    // Canonical paths compare equal whatever the spelling of the same folder.
    EXPECT_EQ(QDir(dialog->carpeta()).canonicalPath(), QDir(shapes).canonicalPath());
    // Only shapes and textures are listed, whatever their case, and sorted without regard to it.
    // leeme.txt, x.sd and the subfolder are left out.
    EXPECT_EQ(files(), (QStringList{"b.s", "casa.s", "ROCK.S", "tree.ACE"}));
    EXPECT_EQ(f().clase->count(), 4);
    // The pickup list starts disabled and the file-name field is hidden.
    EXPECT_FALSE(f().surtidor->isEnabled());
    EXPECT_FALSE(f().archivo->isVisible());
    EXPECT_EQ(cutCaptions(dialog->Frame4), QStringList());

    // Entering a subfolder from the folder list rebuilds the file list, nothing marked.
    mark(QStringLiteral("b.s"));
    // Folder entries are matched by their ending, so the item's full text need not be known.
    const auto sub = dialog->Dir1->findItems(QStringLiteral("sub"), Qt::MatchEndsWith);
    ASSERT_EQ(sub.size(), 1);
    dialog->Dir1->setFocus();
    dialog->Dir1->setCurrentItem(sub.first());
    // Return on a folder enters it; the mark on b.s is lost with the old list.
    QTest::keyClick(dialog->Dir1, Qt::Key_Return);
    EXPECT_EQ(files(), QStringList{"Farola.s"});

    // Each selection of the type list switches the pickup list; its text stays.
    choose(f().tipo, QStringLiteral("PickUp"));
    EXPECT_TRUE(f().surtidor->isEnabled());
    choose(f().surtidor, QStringLiteral("Agua"));
    choose(f().tipo, QStringLiteral("Hazard"));
    EXPECT_FALSE(f().surtidor->isEnabled());
    // Hazard disables the pickup list but keeps the chosen "Agua" text.
    EXPECT_EQ(f().surtidor->currentText(), u"Agua");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MassInsert, OpensOnAnEmptyCatalogueAtTheCurrentFolder) {
    open({});
    EXPECT_EQ(f().clase->count(), 0);
    // With no shape shown yet, the dialog starts in the process's current folder, and the empty
    // catalogue gives no classes to offer.
    EXPECT_EQ(QDir(dialog->carpeta()).canonicalPath(), QDir::current().canonicalPath());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MassInsert, ChecksFieldsInOrderButNeverTheFiles) {
    open(sample());
    dialog->cambiarcarpeta(shapes);
    // b.s is marked, yet nothing is written, since every click below stops at a field check.
    mark(QStringLiteral("b.s"));
    struct Case {
        const char* told;
        std::function<void(camposobjeto&)> fill;
    } cases[] = {
        {"Debe especificar una descripción", [](camposobjeto& c) { c.descripcion->setText(" "); }},
        {"Debe especificar una clase", [](camposobjeto& c) { c.clase->setEditText("C"); }},
        {"Debe especificar el tipo de objeto",
         [](camposobjeto& c) { choose(c.tipo, QStringLiteral("Siding")); }},
    };
    // Each click reports only the first empty field, in the order description, class, type; then
    // that field is filled. A single space already satisfies the description, since the next click
    // asks for the class.
    for (const Case& c : cases) {
        dialogs.clearShown();
        click(dialog->Command2);
        EXPECT_EQ(dialogs.messages,
                  std::vector<MessageRequest>{errorMessage(QString::fromUtf8(c.told))});
        EXPECT_TRUE(dialog->isVisible());
        c.fill(f());
    }
    // No b.s row and no change flag: validation stopped every attempt.
    EXPECT_TRUE(rowsNamed(QStringLiteral("b.s")).empty());
    EXPECT_FALSE(window->cambios());
}

TEST_F(MassInsert, EachMarkedFileIsJudgedAndAnsweredAlone) {
    std::vector<ObjectRecord> rows = sample();
    // rock.s is in lower case, so the marked ROCK.S meets an existing name.
    rows.push_back(row("Static", "rock.s", "Piedras"));
    open(rows);
    dialog->cambiarcarpeta(shapes);
    fill();
    for (const char* name : {"b.s", "casa.s", "ROCK.S", "tree.ACE"})
        mark(QString::fromUtf8(name));
    // Questions come only for names already stored, casa.s and ROCK.S, in list order; b.s and
    // tree.ACE go in without one.
    dialogs.answer(Answer::yes).answer(Answer::no); // casa.s replaced, ROCK.S kept
    click(dialog->Command2);

    EXPECT_EQ(dialogs.messages,
              (std::vector<MessageRequest>{overwrite(QStringLiteral("casa.s")),
                                           overwrite(QStringLiteral("ROCK.S")), inserted}));
    // Each new or replaced name now has exactly one row equal to expected(); casa.s's two sample
    // rows became one.
    for (const char* name : {"b.s", "casa.s", "tree.ACE"})
        EXPECT_EQ(rowsNamed(QString::fromUtf8(name)), std::vector<ObjectRecord>{expected(name)})
            << name;
    // The No answer keeps the earlier rock.s row and its class.
    EXPECT_EQ(rowsNamed(QStringLiteral("rock.s")).at(0).clase, u"Piedras");
    EXPECT_TRUE(window->cambios());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "b.s", "casa.s", "deposito.s", "rock.s",
                                     "tree.ACE", "Zorro.s"}));
    // Seven rows: the sample's five, plus rock.s, minus one casa.s row, plus b.s and tree.ACE.
    // Panel 3 of the status bar shows that count.
    EXPECT_EQ(window->barraestado->panel(3), u"7 objetos");
}

TEST_F(MassInsert, MarkAllUnmarkAllAndNothingMarked) {
    open(sample());
    dialog->cambiarcarpeta(shapes);
    click(dialog->select[0]);
    EXPECT_EQ(files(), (QStringList{"b.s*", "casa.s*", "ROCK.S*", "tree.ACE*"}));
    // Marking all leaves no current row.
    EXPECT_EQ(dialog->List1->currentRow(), -1);
    click(dialog->select[1]);
    EXPECT_EQ(files(), (QStringList{"b.s", "casa.s", "ROCK.S", "tree.ACE"}));

    fill();
    click(dialog->Command2); // nothing marked: nothing written, but told, flagged and closed
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{inserted});
    // The catalogue still lists its five names.
    EXPECT_EQ(listed().size(), 5);
    EXPECT_TRUE(window->cambios());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MassInsert, AFileThatCannotBeStoredIsToldAndTheOthersGoIn) {
    open(sample());
    dialog->cambiarcarpeta(shapes);
    fill();
    // From here on, storing casa.s fails with a "disco lleno" error.
    refuseInsertsOf(*window->catalogo(), "casa.s");
    click(dialog->select[0]);
    // Only casa.s exists already, so one answer is needed.
    dialogs.answer(Answer::yes);
    click(dialog->Command2);

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0], overwrite(QStringLiteral("casa.s")));
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    EXPECT_TRUE(dialogs.messages[1].text.contains(u"casa.s"));
    EXPECT_TRUE(dialogs.messages[1].text.contains(u"disco lleno"));
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u); // the old rows stay
    for (const char* name : {"b.s", "ROCK.S", "tree.ACE"})
        EXPECT_EQ(rowsNamed(QString::fromUtf8(name)).size(), 1u) << name;
    EXPECT_TRUE(window->cambios());
    EXPECT_FALSE(dialog->isVisible());
    // Eight rows: the sample's five, with casa.s's two kept, plus b.s, ROCK.S and tree.ACE.
    EXPECT_EQ(listed().size(), 8);
}

TEST_F(MassInsert, ADriveThatCannotBeListedLeavesTheLists) {
    open(sample());
    dialog->cambiarcarpeta(shapes);
    EXPECT_GT(dialog->Drive1->count(), 0);
    // An entry for a path that does not exist, appended as the last drive.
    dialog->Drive1->addItem(QStringLiteral("/unidad/ausente"), QStringLiteral("/unidad/ausente"));
    const QStringList before = files();
    const int absent = dialog->Drive1->count() - 1;
    dialog->Drive1->setCurrentIndex(absent);
    // setCurrentIndex alone does not emit activated, so the signal a user's choice sends is
    // emitted by hand.
    emit dialog->Drive1->activated(absent); // as the user's choice in the list
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back(),
              (MessageRequest{QStringLiteral("No se ha detectado la unidad seleccionada.\r\n"
                                             "Especifique otra"),
                              QStringLiteral("Kestrin 1.0 - Error"), Icon::exclamation, Buttons::ok,
                              Answer::ok}));
    // The combo keeps the absent drive shown, while the file list and folder stay as they were.
    EXPECT_EQ(dialog->Drive1->currentText(), u"/unidad/ausente");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(QDir(dialog->carpeta()).canonicalPath(), QDir(shapes).canonicalPath());
}

} // namespace
