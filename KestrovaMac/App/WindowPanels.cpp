/*
 * Builds the dialogs behind a window model's questions as a set of callbacks in one WindowAsks.
 * Each callback makes its dialog on the stack, runs it with exec() and turns the outcome into a
 * plain value: a path or nothing, a SaveKind, an UnsavedAnswer, or, for printing, a finished job
 * or a warning. The save panel uses saveFilters twice, once to fill its list of kinds and once in
 * withExtension to map the chosen kind back to its extension, so both uses must produce identical
 * strings.
 */
#include "App/WindowPanels.h"

#include "Canvas/ScenePrintView.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

QString filter(const QString& title, const QString& extension) {
  return QStringLiteral("%1 (*.%2)").arg(title, extension);
}

// An extension without a title of its own is shown in capitals: "sql" gives "SQL", and the whole
// filter reads "SQL (*.sql)".
QString titleOf(const QString& extension) {
  if (extension == u"vpp") return L(QStringLiteral("프로젝트 파일"));
  if (extension == u"kest") return L(QStringLiteral("Kestrova 파일"));
  if (extension == u"erwin") return L(QStringLiteral("ERwin 파일"));
  return extension.toUpper();
}

} // namespace

namespace WindowPanels {

QStringList openFilters() {
  QStringList out;
  for (const char* extension : {"vpp", "kest", "erwin"})
    out << filter(titleOf(QString::fromLatin1(extension)), QString::fromLatin1(extension));
  // Added last because a file dialog starts on its first filter, which should be the project
  // files.
  out << L(QStringLiteral("모든 파일")) + QStringLiteral(" (*)");
  return out;
}

QStringList pictureFilters() {
  // Both letter cases are listed because a platform's dialog may match name patterns
  // case-sensitively.
  return {L(QStringLiteral("그림")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.PNG *.JPG *.JPEG *.GIF)")};
}

QStringList saveFilters(const QStringList& extensions) {
  QStringList out;
  for (const QString& extension : extensions) out << filter(titleOf(extension), extension);
  return out;
}

// Only the part after the last dot counts, in lower case, so the allowed extensions must be lower
// case too. With "kest" allowed, "Plan.KEST" stays as it is, while "plan.v2" becomes
// "plan.v2.kest": the extension is appended, not swapped. An empty path or an empty list returns
// the path untouched.
QString withExtension(const QString& path, const QString& chosenFilter, const QStringList& extensions) {
  if (path.isEmpty() || extensions.isEmpty()) return path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (extensions.contains(suffix)) return path;
  // saveFilters keeps the order of the extensions, so a filter's position is also its extension's
  // position. A filter that is not found gives -1 and falls back to the first extension.
  const qsizetype at = saveFilters(extensions).indexOf(chosenFilter);
  return path + QLatin1Char('.') + extensions.value(at < 0 ? 0 : at);
}

WindowAsks asks(QWidget* window) {
  WindowAsks asks;
  // Held weakly by every callback: once the window is deleted the pointer reads null, and a dialog
  // made later simply has no parent.
  const QPointer<QWidget> parent(window);
  asks.openPanel = [parent]() -> std::optional<QString> {
    // The title bar holds a title; what each kind of file does is said by the kinds list.
    QFileDialog panel(parent, L(QStringLiteral("열기")));
    panel.setObjectName(QStringLiteral("panel.open"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilters(openFilters());
    // An accepted panel without a selected file counts as cancelled, which also keeps first() off
    // an empty list.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return panel.selectedFiles().first();
  };
  asks.picturePanel = [parent]() -> std::optional<QString> {
    QFileDialog panel(parent, L(QStringLiteral("다이어그램에 넣을 그림")));
    panel.setObjectName(QStringLiteral("panel.picture"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilters(pictureFilters());
    // Shows the filter's title without its long list of patterns.
    panel.setOption(QFileDialog::HideNameFilterDetails);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return panel.selectedFiles().first();
  };
  asks.savePanel = [parent](const QString& name, const QStringList& extensions,
                            const QString& folder) -> std::optional<QString> {
    QFileDialog panel(parent, L(QStringLiteral("저장")));
    panel.setObjectName(QStringLiteral("panel.save"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setOption(QFileDialog::ShowDirsOnly, false);
    // Without extensions the panel keeps its own default filter, and withExtension returns the
    // chosen path unchanged.
    if (!extensions.isEmpty()) panel.setNameFilters(saveFilters(extensions));
    // An empty folder means the caller has no place to suggest, so the panel opens in the home
    // folder.
    panel.setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    panel.selectFile(name);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return withExtension(panel.selectedFiles().first(), panel.selectedNameFilter(), extensions);
  };
  asks.saveKind = [parent](const QString& fileName, bool signedIn) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrova"), L(QStringLiteral("「{0}」 저장"), fileName),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("alert.saveKind"));
    box.setInformativeText(
        signedIn ? L(QStringLiteral(".kest 로 저장하는 것을 권합니다 — 서버가 서명 · 암호화한 Kestrova 파일이라 바뀌거나 새지 "
                                    "않습니다(이 서버에 로그인해야 열림). 프로젝트 파일을 그대로 덮어쓸 수도 있습니다."))
                 : L(QStringLiteral(".kest 로 저장하려면 서버에 로그인해야 합니다. 지금은 프로젝트 파일을 덮어쓸 수 있습니다.")));
    QPushButton* kest = box.addButton(L(QStringLiteral(".kest 로 저장 (권장)")), QMessageBox::AcceptRole);
    // Saving as .kest needs a signed-in server session; the button stays visible but disabled, and
    // the informative text says why.
    kest->setEnabled(signedIn);
    QPushButton* overwrite = box.addButton(L(QStringLiteral("{0} 덮어쓰기"), fileName), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(L(QStringLiteral("취소")), QMessageBox::RejectRole);
    // The default follows the sign-in state so that Enter lands on a button that is enabled.
    box.setDefaultButton(signedIn ? kest : overwrite);
    box.setEscapeButton(cancel);
    box.exec();
    // The answer is read from the button that was pressed, not from exec()'s result, which does
    // not name custom buttons usefully. Whatever is neither of the two saving buttons, Esc
    // included, ends as cancel.
    if (box.clickedButton() == kest && signedIn) return SaveKind::signedFile;
    if (box.clickedButton() == overwrite) return SaveKind::overwrite;
    return SaveKind::cancel;
  };
  asks.print = [parent](const PreparedScene& scene, const PrintSetup& setup) {
    QPrinter printer(QPrinter::HighResolution);
    // Title and orientation are set before the dialog opens, so it starts from them; what the
    // person then changes is written into the same printer, which the scene is printed with.
    printer.setDocName(setup.title);
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog panel(&printer, parent);
    panel.setObjectName(QStringLiteral("panel.print"));
    // Cancelling ends quietly; only a print that was started and failed shows the warning.
    if (panel.exec() != QDialog::Accepted) return;
    if (!ScenePrintView::print(scene, printer))
      QMessageBox::warning(parent, QStringLiteral("Kestrova"), L(QStringLiteral("인쇄하지 못했습니다: {0}"), setup.title));
  };
  asks.unsaved = [parent](const QString& projectName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrova"),
                    L(QStringLiteral("「{0}」에 저장하지 않은 변경이 있습니다"), projectName), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("alert.unsaved"));
    box.setInformativeText(L(QStringLiteral("저장하지 않으면 변경은 사라집니다.")));
    QPushButton* save = box.addButton(L(QStringLiteral("저장")), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(L(QStringLiteral("저장 안 함")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(L(QStringLiteral("취소")), QMessageBox::RejectRole);
    // Enter saves and Esc cancels, so neither key can discard the edits; that takes the button
    // itself.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedAnswer::save;
    if (box.clickedButton() == discard) return UnsavedAnswer::discard;
    return UnsavedAnswer::cancel;
  };
  return asks;
}

} // namespace WindowPanels
