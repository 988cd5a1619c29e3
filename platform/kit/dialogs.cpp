#include "kit/dialogs.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "kit/file_names.h"
#include "kit/qt_text.h"
#include "services/text/text_codec.h"

namespace kit {

DialogAutomation& dialog_automation() {
  static DialogAutomation automation;
  return automation;
}

QStringList dialog_filters(const rt::Text& filter) {
  QString f = to_qstring(filter);
  while (!f.isEmpty() && f.back().isSpace()) f.chop(1);
  if (f.isEmpty()) return {};
  if (!f.endsWith(QLatin1String("||"))) f += QLatin1String("||");
  const QStringList parts = f.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
    QStringList patterns;
    for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p.startsWith(QLatin1Char('.')) && !p.contains(QLatin1Char('*')) && !p.contains(QLatin1Char('?')))
        p.prepend(QLatin1Char('*'));
      if (!p.isEmpty()) patterns << p;
    }
    out << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

namespace {
// The toolkit's dialog looks for a chosen file by the name it shows, which for a name that is not
// UTF-8 holds replacement marks, and so would say that such a listed file does not exist.
class FileDialog : public QFileDialog {
 public:
  explicit FileDialog(bool must_exist) : QFileDialog(nullptr), must_exist_(must_exist) {}
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (must_exist_ && chosen.size() == 1 && !QFileInfo::exists(chosen.front())) {
      struct stat info {};
      const std::optional<std::string> native = native_path_of(chosen.front());
      if (native && ::stat(native->c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool must_exist_;
};
}  // namespace

CommonDialogUnit::CommonDialogUnit(KitWindow& w, int id, const rt::UnitRecord& r) : Unit(w, id, r), s_(r.dialog) {
  using platform::text::to_code_page;
  title_ = to_code_page(s_.title);
  file_name_ = to_code_page(s_.file_name);
  filter_ = to_code_page(s_.filter);
  folder_ = to_code_page(s_.initial_folder);
  extension_ = to_code_page(s_.default_extension);
}

rt::Value CommonDialogUnit::get(int property) const {
  auto text = [](const rt::Text& t) { return t.empty() ? rt::Value{} : rt::Value{t}; };
  auto flag = [](bool b) { return rt::Value{std::int64_t{b ? 1 : 0}}; };
  switch (property) {
    case rt::prop::dialog_type:
      return std::int64_t{s_.type};
    case rt::prop::title:
      return text(title_);
    case rt::prop::file_name:
      return text(file_name_);
    case rt::prop::filter:
      return text(filter_);
    case rt::prop::filter_index:
      return std::int64_t{s_.filter_index};
    case rt::prop::initial_folder:
      return text(folder_);
    case rt::prop::default_extension:
      return text(extension_);
    case rt::prop::create_prompt:
      return flag(s_.create_prompt);
    case rt::prop::file_must_exist:
      return flag(s_.file_must_exist);
    case rt::prop::overwrite_prompt:
      return flag(s_.overwrite_prompt);
    case rt::prop::path_must_exist:
      return flag(s_.path_must_exist);
    case rt::prop::keep_current_directory:
      return flag(s_.keep_current_directory);
    default:
      return Unit::get(property);
  }
}

void CommonDialogUnit::set(int property, const rt::Value& value) {
  const bool b = rt::as_int(value) != 0;
  switch (property) {
    case rt::prop::dialog_type:
      s_.type = static_cast<int>(rt::as_int(value));
      break;
    case rt::prop::title:
      title_ = rt::as_text(value);
      break;
    case rt::prop::file_name:
      file_name_ = rt::as_text(value);
      break;
    case rt::prop::filter:
      filter_ = rt::as_text(value);
      break;
    case rt::prop::filter_index:
      s_.filter_index = static_cast<int>(rt::as_int(value));
      break;
    case rt::prop::initial_folder:
      folder_ = rt::as_text(value);
      break;
    case rt::prop::default_extension:
      extension_ = rt::as_text(value);
      break;
    case rt::prop::create_prompt:
      s_.create_prompt = b;
      break;
    case rt::prop::file_must_exist:
      s_.file_must_exist = b;
      break;
    case rt::prop::overwrite_prompt:
      s_.overwrite_prompt = b;
      break;
    case rt::prop::path_must_exist:
      s_.path_must_exist = b;
      break;
    case rt::prop::keep_current_directory:
      s_.keep_current_directory = b;
      break;
    default:
      Unit::set(property, value);
  }
}

int CommonDialogUnit::open() {
  FileDialog dialog(s_.file_must_exist);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only an existing file can be chosen when it must exist; otherwise any name.
  dialog.setFileMode(s_.file_must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !s_.overwrite_prompt);
  if (!title_.empty()) dialog.setWindowTitle(to_qstring(title_));
  const QStringList filters = dialog_filters(filter_);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int entry = std::clamp(s_.filter_index < 0 ? 0 : s_.filter_index, 0, static_cast<int>(filters.size()) - 1);
    dialog.selectNameFilter(filters[entry]);
  }
  if (!folder_.empty()) dialog.setDirectory(to_qstring(folder_));
  if (!extension_.empty()) dialog.setDefaultSuffix(to_qstring(extension_));
  if (!file_name_.empty()) {
    const QFileInfo fi(to_qstring(file_name_));
    if (fi.isAbsolute()) dialog.setDirectory(fi.absolutePath());
    dialog.selectFile(fi.fileName());
  }
  int result = 0;
  if (auto& automate = dialog_automation().file_dialog) {
    automate(dialog);
    result = dialog.result();
  } else {
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return 0;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return 0;
  // The chosen file by its own bytes, whatever the toolkit could make of its name.
  const std::optional<std::string> native = native_path_of(QFileInfo(chosen.front()).absoluteFilePath());
  if (!native) {
    std::fprintf(stderr, "card-composer: cannot tell which file is meant by %s\n", chosen.front().toUtf8().constData());
    return 0;
  }
  file_name_ = platform::text::file_name_to_code_page(*native);
  return 1;
}

namespace {
int run_box(QMessageBox& box) {
  if (auto& automate = dialog_automation().message_box) {
    automate(box);
    return 0;
  }
  box.exec();
  return 0;
}
}  // namespace

int show_message_box(const rt::Text& text, const rt::Text& title) {
  QMessageBox box(QMessageBox::NoIcon, to_qstring(title), with_line_breaks(to_qstring(text)), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  return run_box(box);
}

void show_error_box(const rt::Text& text, const rt::Text& title) {
  QMessageBox box(QMessageBox::Critical, to_qstring(title), with_line_breaks(to_qstring(text)), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  run_box(box);
}

}  // namespace kit
