/*
 * Routes dialogs and browser requests through one replaceable service. Callers use prompts(),
 * which returns the installed responder or else the built-in interactive one. The interactive
 * class opens Qt dialogs and blocks in their event loops; the scripted class records each request
 * and takes its reply from queues, falling back to a fixed reply when a queue is empty. The text
 * helpers convert stored line breaks and file filters to the form Qt expects.
 */
#include "platform/prompts.h"

#include <QRegularExpression>

#include <QApplication>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace tirra {

namespace {
InteractivePrompts g_interactive;
// Not owned: an installed service must be uninstalled before it is destroyed, as
// ScopedScriptedPrompts does in its destructor.
Prompts* g_current = nullptr;
}  // namespace

Prompts& prompts() { return g_current ? *g_current : static_cast<Prompts&>(g_interactive); }
void setPrompts(Prompts* p) { g_current = p; }

QString displayText(const QString& stored) {
  QString t = stored;
  // Pairs go first; otherwise "\r\n" would end up as two line breaks.
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

MsgAnswer InteractivePrompts::message(MsgKind kind, const QString& text,
                                      std::optional<QPoint> position) {
  // Without an active window the parent is null and the box stands on its own.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QApplication::applicationName());
  box.setText(displayText(text));
  switch (kind) {
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MsgKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
  }
  if (kind == MsgKind::Confirmation)
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  else
    box.setStandardButtons(QMessageBox::Ok);
  if (position) box.move(*position);
  const int r = box.exec();
  // Any result other than Yes counts as No.
  if (kind == MsgKind::Confirmation) return r == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  return MsgAnswer::Ok;
}

int InteractivePrompts::execDialog(QDialog* dialog) { return dialog->exec(); }

bool InteractivePrompts::personCanAnswer() const {
  // Platforms that draw into memory only: nobody sees a dialog there.
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// "Sound files (*.wav)|*.wav;*.mp3|All files|*.*" becomes "Sound files (*.wav *.mp3);;All files
// (*.*)".
QString fileDialogFilter(const QString& filter) {
  if (!filter.contains('|')) return filter;
  const QStringList parts = filter.split('|');
  QStringList entries;
  // Even positions hold descriptions and odd ones their patterns; a last description may lack its
  // partner.
  for (int i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QStringList patterns;
    // "Sound files (*.wav)": the patterns in the description count too.
    const int open = int(description.lastIndexOf('('));
    // The last "(" is used, so earlier parentheses stay in the description. The length leaves out
    // both parentheses: in "A (*.b)" open is 2 and the size 7, so three characters are taken from
    // position 3.
    if (open >= 0 && description.endsWith(')')) {
      patterns = description.mid(open + 1, description.size() - open - 2).split(QRegularExpression("[;\\s]+"),
                                                                              Qt::SkipEmptyParts);
      description = description.left(open).trimmed();
    }
    if (i + 1 < parts.size())
      for (const QString& p : parts[i + 1].split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts))
        if (!patterns.contains(p)) patterns << p;
    // An entry without patterns would match nothing useful, so it accepts every file.
    if (patterns.isEmpty()) patterns << "*";
    entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
  }
  return entries.join(";;");
}

namespace {
// A file dialog of the desktop; the chosen file, empty when cancelled.
QString askForFile(QWidget* parent, const QString& filter, const QString& initialName, bool save) {
  QFileDialog dlg(parent);
  dlg.setNameFilter(fileDialogFilter(filter));
  dlg.selectFile(initialName);
  if (save) dlg.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}
}  // namespace

QString InteractivePrompts::openFileName(QWidget* parent, const QString& filter,
                                         const QString& initialName) {
  return askForFile(parent, filter, initialName, false);
}

QString InteractivePrompts::saveFileName(QWidget* parent, const QString& filter,
                                         const QString& initialName) {
  return askForFile(parent, filter, initialName, true);
}

bool InteractivePrompts::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

MsgAnswer ScriptedPrompts::message(MsgKind kind, const QString& text,
                                   std::optional<QPoint> position) {
  // rec is a separate copy because whileOpen may raise further prompts, and their push_back can
  // move the transcript's elements.
  PromptRecord rec{PromptRecord::What::Message, kind, text, position};
  transcript.push_back(rec);
  if (whileOpen) whileOpen(rec);
  // Read after whileOpen has run, so the callback can still queue the answer for this box. The
  // answer is returned as queued, whatever the kind of box.
  if (!answers.empty()) {
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return kind == MsgKind::Confirmation ? MsgAnswer::Yes : MsgAnswer::Ok;
}

int ScriptedPrompts::execDialog(QDialog* dialog) {
  transcript.push_back({PromptRecord::What::Dialog, MsgKind::Plain,
                        dialog ? dialog->objectName() : QString(), std::nullopt});
  if (!dialogScripts.empty()) {
    // Taken off the queue before it runs, so a script that opens another dialog gets the next
    // script and not itself again.
    DialogScript s = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    const int r = s(dialog);
    // The dialog is never executed here, so its result is set by hand; a caller that reads
    // dialog->result() then sees the returned code.
    if (dialog) dialog->setResult(r);
    return r;
  }
  if (dialog) dialog->setResult(QDialog::Rejected);
  return QDialog::Rejected;
}

// The transcript keeps the filter as passed, before any conversion by fileDialogFilter; the
// suggested name is not recorded. With no queued answer the dialog counts as cancelled.
QString ScriptedPrompts::openFileName(QWidget*, const QString& filter, const QString&) {
  transcript.push_back({PromptRecord::What::FileDialog, MsgKind::Plain, filter, std::nullopt});
  if (fileAnswers.empty()) return {};
  QString f = fileAnswers.front();
  fileAnswers.pop_front();
  return f;
}

// Recorded just like an open dialog, so the transcript does not tell the two apart.
QString ScriptedPrompts::saveFileName(QWidget* parent, const QString& filter, const QString& initialName) {
  return openFileName(parent, filter, initialName);
}

bool ScriptedPrompts::openUrl(const QUrl& url) {
  // Recorded even when browserOpens is false, so openedUrls also lists addresses whose opening was
  // refused.
  transcript.push_back({PromptRecord::What::Browser, MsgKind::Plain, url.toString(), std::nullopt});
  return browserOpens;
}

QList<QUrl> ScriptedPrompts::openedUrls() const {
  QList<QUrl> out;
  for (const auto& r : transcript)
    if (r.what == PromptRecord::What::Browser) out << QUrl(r.text);
  return out;
}

// Texts appear as passed to message, with any "\r" still in them, since displayText is applied
// only by the interactive service.
QStringList ScriptedPrompts::messages() const {
  QStringList out;
  for (const auto& r : transcript)
    if (r.what == PromptRecord::What::Message) out << r.text;
  return out;
}

}  // namespace tirra
