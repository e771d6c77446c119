/*
 * Carries out an import in two steps. importardatos picks a REF file and loads it into the
 * catalogue's preimp table. Only when the file was read and had a REF header does it open the
 * importar dialog. The dialog lists preimp's names, and importarobjetos copies each marked name
 * into the open catalogue through storeByName, asking before overwriting. After that copy attempt,
 * preimp is cleared, the outcome is reported and the main window's object list is refilled.
 */
#include "ui/importar.h"

#include "core/dialogs.h"
#include "core/funciones.h"
#include "core/insercion.h"
#include "ui/avisos.h"
#include "ui/controles.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

namespace kestrin {

void importardatos(principal& owner) {
    Catalogue* catalogue = owner.catalogo();
    // With no catalogue open there is nothing to import into, so the file dialog does not even
    // open.
    if (!catalogue) return;
    Dialogs& dialogs = owner.dialogos();
    const std::optional<QString> chosen = dialogs.file(
        &owner, {FileRequest::Kind::open, caption(QStringLiteral("Importar Datos")),
                 owner.carpetaref(), QStringLiteral("Archivos REF |*.ref"), false, QString()});
    if (!chosen) return;

    // The import table is read without a word on the main window's bars; a big file takes a
    // while, which the pointer shows.
    LoadResult loaded;
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the try block ends, also when cargarref throws, so
        // the wait pointer lasts only as long as the load.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        loaded = cargarref(*catalogue, *chosen + QStringLiteral("||preimp"));
    } catch (const CatalogueError& e) {
        dialogs.message(&owner, errorMessage(e.message()));
        return;
    }
    const QString name = QDir::toNativeSeparators(*chosen);
    // cargarref reports trouble in two ways: a thrown CatalogueError, or flags in its result. An
    // unreadable file is reported with cargarref's own reason, and a file without a REF header by
    // its bare name. In both cases no dialog opens.
    if (!loaded.fileRead) {
        dialogs.message(
            &owner,
            errorMessage(
                QStringLiteral("No se puede leer el archivo %1.\r\n%2").arg(name, loaded.error)));
        return;
    }
    if (!loaded.headerFound) {
        dialogs.message(&owner, errorMessage(QStringLiteral("El archivo %1 no es un archivo REF.")
                                                 .arg(QFileInfo(*chosen).fileName())));
        return;
    }
    // The dialog is modal, so importardatos returns only after it closes.
    importar dialog(owner);
    dialog.exec();
}

importar::importar(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("importar"));
    setWindowTitle(caption(QStringLiteral("Importar")));
    setFixedSize(px(4335), px(5055));

    Frame1 = new QGroupBox(QStringLiteral(" Objetos "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips(120, 120, 4095, 4215));
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twips(120, 240, 3855, 3405));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setUniformItemSizes(true);
    select[0] =
        button(Frame1, "select_0", QStringLiteral("&Seleccionar"), twips(480, 3720, 1455, 375));
    select[1] =
        button(Frame1, "select_1", QStringLiteral("De&seleccionar"), twips(2160, 3720, 1455, 375));
    Command1 =
        button(this, "Command1", QStringLiteral("&Importar Objetos"), twips(1080, 4440, 2175, 495));

    QStringList names;
    try {
        names = owner_.catalogo()->fileNames(Table::preimp);
    } catch (const CatalogueError& e) {
        owner_.dialogos().message(this, errorMessage(e.message()));
    }
    names.removeAll(QString()); // a name shared by several rows stays once per row
    List1->addItems(names);

    connect(select[0], &QPushButton::clicked, this, [this] { seleccionar(0); });
    connect(select[1], &QPushButton::clicked, this, [this] { seleccionar(1); });
    connect(Command1, &QPushButton::clicked, this, &importar::importarobjetos);
}

void importar::seleccionar(int index) {
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setSelected(index == 0);
    // Row -1 with NoUpdate drops the current-row mark without undoing the selection just set.
    List1->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void importar::importarobjetos() {
    Dialogs& dialogs = owner_.dialogos();
    Catalogue& catalogue = *owner_.catalogo();

    QStringList chosen;
    // Marked names are collected in list order; a name marked on two rows is passed twice.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected()) chosen.append(List1->item(i)->text());

    // A name whose copy fails keeps its old rows; the names copied before and after it stay.
    QStringList failures;
    int copied = 0;
    // The three hooks ask before overwriting an existing name (only a Yes overwrites), copy one
    // name out of preimp, and record a failed name with its reason so the loop can go on.
    const StoreByName how{[&](const QString& name) {
                              return dialogs.message(this, avisos::sobreescribir(name)) ==
                                     Answer::yes;
                          },
                          [](Catalogue& c, const QString& name) { c.copyImported(name); },
                          [&](const QString& name, const QString& reason) {
                              failures << name + QStringLiteral(": ") + reason;
                          }};
    try {
        // copied counts the names storeByName stored. If it throws, the assignment never happens
        // and copied stays 0.
        copied = storeByName(catalogue, chosen, how);
    } catch (const CatalogueError& e) {
        failures << e.message();
    }
    try {
        // preimp is emptied even after failures, so the next import starts from an empty table. A
        // failure here joins the same list.
        catalogue.clear(Table::preimp);
    } catch (const CatalogueError& e) {
        failures << e.message();
    }

    if (failures.isEmpty())
        dialogs.message(this, avisos::informacion(QStringLiteral("Los datos han sido importados "
                                                                 "con éxito"),
                                                  QStringLiteral("Aviso")));
    else
        dialogs.message(this, errorMessage(QStringLiteral("No se han podido importar todos los "
                                                          "datos:\r\n") +
                                           failures.join(QStringLiteral("\r\n"))));
    // The main window is marked changed when nothing failed or at least one name was copied. For
    // example, with 3 marked names, 1 copied and 2 failed, it is still marked; with 2 marked and
    // both failed, it is not.
    if (failures.isEmpty() || copied > 0) owner_.marcarcambios();
    // The object list is refilled in every case, and the dialog closes even when some names
    // failed.
    owner_.llenarobjetos();
    accept();
}

} // namespace kestrin
