/*
 * Builds the comparison dialog. At construction it asks the open catalogue for all file names and
 * has missingFiles check them against the reference folder. The result becomes a report stamped
 * with the REF file's name and the current time. The report's coloured runs are drawn into a
 * read-only box and also kept in report_, so "&Guardar" writes exactly what is shown.
 */
#include "ui/comparar.h"

#include "core/dialogs.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTextEdit>

namespace kestrin {

comparar::comparar(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("comparar"));
    setWindowTitle(caption(QStringLiteral("Comparación")));
    setFixedSize(px(5730), px(4365));

    Frame1 = new QGroupBox(QStringLiteral(" Detalles "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips(120, 120, 5415, 3495));
    rtb1 = new QTextEdit(Frame1);
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->setGeometry(twips(120, 240, 5175, 3135));
    rtb1->setReadOnly(true);
    Command1 = new QPushButton(QStringLiteral("&Guardar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(960, 3840, 1695, 375));
    Command2 = new QPushButton(QStringLiteral("&Salir"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips(3000, 3840, 1695, 375));
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);

    // Load: the report, from the catalogue and the disk as they are now.
    QStringList names;
    // With no open catalogue, or when reading the names fails, names stays empty and the report is
    // still built from that empty list.
    if (Catalogue* catalogue = owner_.catalogo()) {
        try {
            names = catalogue->fileNames();
        } catch (const CatalogueError& e) {
            owner_.dialogos().message(this, errorMessage(e.message()));
        }
    }
    report_ = buildReport(missingFiles(names, owner_.carpetaref()),
                          QFileInfo(owner_.rutaref()).fileName(), QDateTime::currentDateTime());
    // The cursor goes to the end before each run, so runs append in order. Each run keeps its own
    // colour, while font and size are the same for all.
    QTextCursor end(rtb1->document());
    for (const rtf::Run& run : report_) {
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Tahoma")});
        format.setFontPointSize(10);
        format.setForeground(QColor(run.colour.red, run.colour.green, run.colour.blue));
        end.movePosition(QTextCursor::End);
        // The box breaks lines at paragraph ends; CR LF is how the report writes them.
        end.insertText(QString(run.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                       format);
    }
    // Leaves the view at the top of the report instead of at the last inserted text.
    rtb1->moveCursor(QTextCursor::Start);

    connect(Command1, &QPushButton::clicked, this, &comparar::guardar);
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
}

// Saving needs no catalogue: it writes the report_ captured when the dialog was built, so later
// changes on disk are not reflected. A cancelled file choice does nothing.
void comparar::guardar() {
    Dialogs& dialogs = owner_.dialogos();
    const std::optional<QString> chosen = dialogs.file(
        this, {FileRequest::Kind::save, QStringLiteral("Guardar como"), QString(),
               QStringLiteral("Archivos RTF |*.rtf|Archivos TXT|*.txt"), false, QString()});
    if (!chosen) return;
    // saveReport returns a reason only when writing fails; that reason is appended to the message
    // under the chosen path.
    if (const std::optional<QString> failed = saveReport(*chosen, report_))
        dialogs.message(this, errorMessage(QStringLiteral("No se ha podido guardar el informe "
                                                          "%1.\r\n%2")
                                               .arg(QDir::toNativeSeparators(*chosen), *failed)));
}

} // namespace kestrin
