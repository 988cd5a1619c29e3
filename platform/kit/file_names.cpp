#include "kit/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include "services/text/text_codec.h"

namespace kit {

namespace {
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The one name in `folder` that the toolkit spells as `shown`.
std::optional<std::string> find_in_folder(const std::string& folder, const QString& shown) {
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  bool ambiguous = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (QFile::decodeName(QByteArray::fromStdString(name)) != shown) continue;
    ambiguous = ambiguous || found.has_value();
    found = name;
  }
  ::closedir(dir);
  return ambiguous ? std::nullopt : found;
}
}  // namespace

std::optional<std::string> native_path_of(const QString& path) {
  if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
  std::string native;
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    // A part without replacement marks is spelled as it stands, existing or not; only a part that
    // holds one and does not exist so may stand for a name that is not UTF-8.
    const std::string spelled = QFile::encodeName(part).toStdString();
    if (!part.contains(QChar::ReplacementCharacter) || exists(native + '/' + spelled)) {
      native += '/' + spelled;
      continue;
    }
    const std::optional<std::string> found = find_in_folder(native, part);
    if (!found) return std::nullopt;
    native += '/' + *found;
  }
  return native.empty() ? std::string("/") : native;
}

rt::Text local_file_text(const QUrl& url) {
  // The encoded path keeps every byte as sent, "%E9" of a Latin-1 name included.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return platform::text::file_name_to_code_page(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace kit
