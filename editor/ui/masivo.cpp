/*
 * Builds the mass-insert dialog. The left side holds the shared object fields without a file box;
 * the right side holds a drive list, a folder list and a checkable list of the shape files in the
 * current folder. Choosing a drive or activating a folder entry goes through cambiarcarpeta, which
 * rebuilds the folder list, the hidden File1 and List1. "&Agregar Objetos" checks the fields,
 * reads them once into one record, and stores that record under each checked file name through
 * storeByName, asking before overwriting. The main window is then marked changed and refilled.
 */
#include "ui/masivo.h"

#include "core/dialogs.h"
#include "core/insercion.h"
#include "ui/avisos.h"
#include "ui/camposobjeto.h"
#include "ui/controles.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

namespace kestrin {

namespace {

// Each folder entry keeps its full path under this role, since its shown text is only the last
// path part or is indented.
constexpr int folderPathRole = Qt::UserRole;

} // namespace

// Only readable plain files are listed, sorted by name without regard to case. For example,
// Bridge.s, rock.ACE and Tree.s come out in that order.
QStringList archivosdeforma(const QString& carpeta) {
    // QDir's name filters ignore letter case unless told otherwise: "ROCK.S" and "tree.ACE"
    // are listed, as the simulator's own system would list them.
    return QDir(carpeta).entryList({QStringLiteral("*.s"), QStringLiteral("*.ace")},
                                   QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

masivo::masivo(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("masivo"));
    setWindowTitle(caption(QStringLiteral("Agregar Objetos Masivamente")));
    setFixedSize(px(9345), px(5175));

    Frame4 = new camposobjeto(camposobjeto::Uso::masivo, this);
    Frame4->setGeometry(twips(120, 120, 5055, 4455));

    Frame1 = control<QGroupBox>(this, "Frame1", twips(5280, 120, 3975, 4935));
    Frame1->setTitle(QStringLiteral(" Archivos "));
    Dir1 = control<QListWidget>(Frame1, "Dir1", twips(1200, 240, 2655, 1440));
    Drive1 = control<QComboBox>(Frame1, "Drive1", twips(120, 840, 1035, 315));
    File1 = control<QListWidget>(Frame1, "File1", twips(240, 1320, 495, 285));
    File1->hide(); // only the names it yields matter: List1 shows them
    Label1 = control<QLabel>(Frame1, "Label1", twips(120, 1800, 3735, 255));
    Label1->setText(QStringLiteral("Seleccione los archivos a agregar:"));
    List1 = control<QListWidget>(Frame1, "List1", twips(120, 2040, 3735, 2310));
    List1->setUniformItemSizes(true);
    Picture2 = control<QWidget>(Frame1, "Picture2", twips(240, 4440, 3615, 375));
    select[0] =
        button(Picture2, "select_0", QStringLiteral("&Seleccionar"), twips(720, 50, 1335, 300));
    select[1] =
        button(Picture2, "select_1", QStringLiteral("&Deseleccionar"), twips(2160, 50, 1335, 300));
    Command2 =
        button(this, "Command2", QStringLiteral("&Agregar Objetos"), twips(1560, 4680, 1695, 375));
    Command1 = button(this, "Command1", QStringLiteral("&Cancelar"), twips(3360, 4680, 1695, 375));

    const camposobjeto& f = *Frame4;
    QWidget* order[] = {
        f.sombra,        f.descripcion, f.clase,      f.tipo,        f.alineacion,
        f.surtidor,      f.animacion,   f.nodirlight, f.storematrix, f.tunnelentrance,
        f.ocolisionable, Dir1,          Drive1,       List1,         File1,
        Command1,        Command2,      select[1],    select[0]};
    // Each control follows the one before it. After the fields, tabbing reaches the folders,
    // drives, file list, hidden File1, "&Cancelar", "&Agregar Objetos", and then the two selection
    // buttons in reverse order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Load: as the insert dialog's, then the lists at the folder of the last shape shown.
    Frame4->cargarinsercion(owner_);

    // The start folder is the last shape's folder when it still exists as a directory; otherwise
    // it is the process's current folder.
    QString inicio = owner_.carpetaforma();
    if (inicio.isEmpty() || !QFileInfo(inicio).isDir()) inicio = QDir::currentPath();
    // Drives are listed before the first folder change, so the drive holding the start folder is
    // already the current entry.
    llenarunidades(inicio);
    cambiarcarpeta(inicio);

    connect(Drive1, &QComboBox::activated, this, &masivo::unidadelegida);
    // Only activation moves to a folder, using the full path stored in the entry; a plain
    // selection change does nothing.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        cambiarcarpeta(item->data(folderPathRole).toString());
    });
    connect(select[0], &QPushButton::clicked, this, [this] { seleccionar(0); });
    connect(select[1], &QPushButton::clicked, this, [this] { seleccionar(1); });
    connect(Command2, &QPushButton::clicked, this, &masivo::agregar);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void masivo::llenarunidades(const QString& carpeta) {
    // raiz is the root of the volume holding the folder. The entry with the same root becomes the
    // current drive; if none matches, unidad_ keeps the value it had.
    const QString raiz = QStorageInfo(carpeta).rootPath();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid()) continue;
        const QString name = volume.name();
        // The shown text adds the volume name in brackets when there is one, for example "root
        // [Data]". The item data is always the bare root path, which unidadelegida reads.
        Drive1->addItem(name.isEmpty()
                            ? volume.rootPath()
                            : volume.rootPath() + QStringLiteral(" [") + name + QStringLiteral("]"),
                        volume.rootPath());
        if (volume.rootPath() == raiz) unidad_ = Drive1->count() - 1;
    }
    Drive1->setCurrentIndex(unidad_);
}

void masivo::unidadelegida() {
    const QString raiz = Drive1->currentData().toString();
    const QFileInfo info(raiz);
    // The chosen root must be a readable, existing directory; a drive with no usable medium is
    // refused here.
    if (raiz.isEmpty() || !info.isDir() || !info.isReadable() || !QDir(raiz).exists()) {
        // The drive list keeps showing the chosen entry; the folders stay where they were.
        owner_.dialogos().message(this, {QStringLiteral("No se ha detectado la unidad "
                                                        "seleccionada.\r\nEspecifique otra"),
                                         caption(QStringLiteral("Error")), Icon::exclamation,
                                         Buttons::ok, Answer::ok});
        return;
    }
    // unidad_ changes only after the check passes, so it holds the last drive that worked.
    unidad_ = Drive1->currentIndex();
    cambiarcarpeta(raiz);
}

void masivo::cambiarcarpeta(const QString& carpeta) {
    // carpeta_ is kept absolute, so the walk up to the root below starts from a full path.
    carpeta_ = QDir(carpeta).absolutePath();

    // The folder list: the path from the root down to the folder, then its subfolders.
    Dir1->clear();
    QStringList ancestors;
    // cdUp climbs one level per pass and fails at the root, which ends the loop. Prepending puts
    // the root first: for /a/b the entries are /, /a, /a/b.
    for (QDir d(carpeta_);;) {
        ancestors.prepend(d.absolutePath());
        if (!d.cdUp()) break;
    }
    for (const QString& path : ancestors) {
        const QString name = QFileInfo(path).fileName();
        // The root has no file name, so its full path is shown instead.
        auto* item = new QListWidgetItem(name.isEmpty() ? path : name, Dir1);
        item->setData(folderPathRole, path);
    }
    // The last ancestor entry is the folder itself. It is made current before its subfolders are
    // added below it.
    Dir1->setCurrentRow(Dir1->count() - 1);
    const QDir here(carpeta_);
    for (const QString& sub :
         here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // Subfolders are indented four spaces to sit under the current folder; their data holds
        // the full path.
        auto* item = new QListWidgetItem(QStringLiteral("    ") + sub, Dir1);
        item->setData(folderPathRole, here.filePath(sub));
    }

    // The file list follows the folder; List1 is rebuilt from it, nothing marked.
    File1->clear();
    File1->addItems(archivosdeforma(carpeta_));
    List1->clear();
    for (int i = 0; i < File1->count(); ++i) {
        auto* item = new QListWidgetItem(File1->item(i)->text(), List1);
        // Entries are checkable and start unchecked, so a change of folder drops any earlier
        // marks.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void masivo::seleccionar(int index) {
    const Qt::CheckState state = index == 0 ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(state);
    // Row -1 removes the current-row mark. Agregar reads check states, not the selection.
    List1->setCurrentRow(-1);
}

void masivo::agregar() {
    Dialogs& dialogs = owner_.dialogos();
    // In this dialog rechazo skips the file box. With nothing checked, storeByName gets an empty
    // list and the success message still shows.
    if (const auto refusal = Frame4->rechazo()) {
        dialogs.message(this, errorMessage(*refusal));
        return;
    }
    Catalogue* catalogue = owner_.catalogo();
    if (!catalogue) return;
    ObjectRecord record = Frame4->valores(); // the shared values, read once
    QStringList marked;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked) marked.append(List1->item(i)->text());

    bool failed = false;
    const StoreByName how{
        [&](const QString& name) {
            return dialogs.message(this, avisos::sobreescribir(name)) == Answer::yes;
        },
        [&](Catalogue& c, const QString& name) {
            // Only the file name changes between calls. For example, checking rock.s and tree.s
            // gives two rows alike except for archivo.
            record.archivo = name;
            c.insert(record);
        },
        [&](const QString& name, const QString& reason) {
            // Each failed name is reported at once, and the loop goes on with the next name.
            failed = true;
            dialogs.message(this, errorMessage(QStringLiteral("No se ha podido insertar el "
                                                              "archivo %1.\r\n%2")
                                                   .arg(name, reason)));
        }};
    try {
        storeByName(*catalogue, marked, how);
    } catch (const CatalogueError& e) {
        // An error thrown out of storeByName is reported once and suppresses the success message.
        failed = true;
        dialogs.message(this, errorMessage(QStringLiteral("No se han podido guardar los "
                                                          "objetos.\r\n%1")
                                               .arg(e.message())));
    }
    if (!failed)
        dialogs.message(this,
                        avisos::informacion(QStringLiteral("Objetos insertados correctamente.")));
    // The main window is marked changed and refilled even after failures or when nothing was
    // checked, and the dialog closes either way.
    owner_.marcarcambios();
    owner_.llenarobjetos();
    accept();
}

} // namespace kestrin
