#pragma once

// The main window: the object list, the detail panel, the preview, progress and status, and
// the menus. It owns the catalogue of the open REF file from the opening until it closes.

#include "core/catalogue.h"
#include "core/progress.h"
#include "ui/systemdesktop.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace orvix {
class sfCanvas;
} // namespace orvix

namespace kestrin {

namespace visor3d {
class Visor;
}
class Dialogs;
class ProgramStarter;
class BarraEstado;
class camposobjeto;

class principal : public QMainWindow, public ProgressStatus {
    Q_OBJECT
public:
    // `catalogue`: the catalogue file's path (see catalogueLocation()).
    principal(Dialogs& dialogs, ProgramStarter& starter, QString catalogue,
              QWidget* parent = nullptr);
    ~principal() override;

    // --- What the dialogs share ---------------------------------------------------------
    // The catalogue of the open file; empty when no file is open.
    Catalogue* catalogo() { return catalogo_ ? &*catalogo_ : nullptr; }
    Dialogs& dialogos() { return dialogs_; }
    bool hayarchivo() const { return !rutaref_.isEmpty(); }
    bool cambios() const { return cambios_; }
    void marcarcambios() { cambios_ = true; }
    const QString& rutaref() const { return rutaref_; }
    // The folder of the open REF file, ending with "/".
    const QString& carpetaref() const { return carpetaref_; }
    // The folder of the last shape the preview read; empty before the first. The file lists
    // of the mass-insert dialog start there.
    const QString& carpetaforma() const { return carpetaforma_; }
    // The shape file of an object: the route's "shapes/" folder + name, letter case resolved.
    QString rutaforma(const QString& archivo) const;
    // Refills the object list from the catalogue and shows the count in panel 3.
    void llenarobjetos();
    // Selects an object in the list by name, as a click would.
    void seleccionar(const QString& archivo);

    // --- Flows --------------------------------------------------------------------------
    void abrirref();                        // "A&brir REF"
    void abrirarchivo(const QString& ruta); // from the rebuild of the catalogue on
    void guardarref();                      // "&Guardar REF"
    void guardarcomo();                     // "Guardar &Como"
    void insertarobjeto();                  // "I&nsertar Objeto"
    void rutamsts();                        // "Ruta MSTS"
    void rutalunetta();                     // "Ruta Lunetta"
    void ayuda();                           // "&Ayuda"
    void webautor();                        // "&Web Autor..."
    void webcomunidad();                    // "Web C&omunidad..."
    void acercade();                        // "A&cerca de..."

    // The desktop that opens the user guide and the web addresses; the system's own unless
    // another is handed over (the suites hand a recording one).
    void setDesktop(DesktopServices& desktop) { desktop_ = &desktop; }

    // --- Loading and saving report here -------------------------------------------------
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    int value() const override { return progressValue_; }
    void setStatusText(const QString& text) override;

    // --- Controls -----------------------------------------------------------------------
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame5;
    camposobjeto* Frame4;
    QListWidget* objetos;
    QPushButton *Command1, *Command2, *Command3;
    QWidget* Picture1;
    orvix::sfCanvas* sfCanvas1;
    QProgressBar* progreso;
    BarraEstado* barraestado;

    QMenu *mnuarchivo, *mnuinsertarsup, *mnuherramientas, *mnuopciones, *mnuayudasup;
    QAction *mnuabrirref, *mnuguardar, *mnuguardarcomo, *mnusalir;
    QAction *mnuinsertar, *mnuinsertarmasivo;
    QAction *mnubuscar, *mnuimportar, *mnuexportar, *mnucomparar, *mnuclases;
    QAction *mnursv, *mnurutamsts;
    QAction *mnuayuda, *espace1, *mnuweb, *mnucomunidad, *espace, *mnuacercade;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void crearcontroles();
    void crearmenus();
    void habilitarmenus(bool enabled);
    void sinarchivo();
    void olvidararchivo();
    // Saves the catalogue to `destino` and says how it went; false when nothing was written.
    bool guardar(const QString& destino);
    // The closing check: true when the window may close.
    bool puedecerrar();
    void avisarerror(const QString& texto);
    // Opens a web address; says so when the desktop cannot.
    void abrirweb(const QString& direccion);
    void fallodeapertura(const QString& descripcion);

    // Detail panel.
    void seleccion(int row);
    void sinseleccion();
    void mostrardatos(const QString& archivo, const std::vector<ObjectRecord>& rows);
    QString seleccionado() const;
    void guardarcambios();
    void eliminarobjeto();
    void verenlunetta();

    Dialogs& dialogs_;
    ProgramStarter& starter_;
    SystemDesktop systemDesktop_;
    DesktopServices* desktop_ = &systemDesktop_;
    QString catalogue_;
    std::optional<Catalogue> catalogo_;
    QString rutaref_;
    QString carpetaref_;
    QString carpetaforma_;
    bool cambios_ = false;
    visor3d::Visor* visor_ = nullptr; // the preview, a child of sfCanvas1

    int progressMaximum_ = 0;
    int progressValue_ = 0;
    int shownValue_ = -1;
    QElapsedTimer sinceRepaint_;
    bool rowJustChanged_ = false;
};

} // namespace kestrin
