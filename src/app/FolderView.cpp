#include "app/FolderView.h"

#include "platform/Files.h"

FolderView FolderView::Of(const std::string& real) {
  return FolderView{real, platform::UserCopyOfFolder(real)};
}

FolderView FolderView::Sub(const std::string& name) const {
  const std::string inside = name + platform::kPathSeparator;
  return FolderView{real + inside, copy.empty() ? std::string() : copy + inside};
}

bool FolderView::Exists() const {
  return platform::FolderExists(real) || (!copy.empty() && platform::FolderExists(copy));
}

std::string FolderView::PathOf(const std::string& name) const {
  if (!copy.empty() && platform::FileExists(copy + name)) return copy + name;
  return real + name;
}

namespace {

// Every save into the copy looks at the copy's folders first, and writes through the folder
// it looked at: a copy that someone else could reach is not used.
platform::SaveOutcome SaveIntoCopy(const TStrings& lines, const std::string& copy,
                                   const std::string& name) {
  return platform::ReplaceWholeFileInCopy(copy, name, lines.SavedText());
}

}  // namespace

void SaveLinesInto(const TStrings& lines, const FolderView& folder, const std::string& name) {
  // Once the copy holds the file, it is the one this user sees: saves go there.
  std::string path = folder.PathOf(name);
  const bool inCopy = path != folder.real + name;
  platform::SaveOutcome outcome =
      inCopy ? SaveIntoCopy(lines, folder.copy, name) : lines.TrySaveLines(path);
  if (outcome == platform::SaveOutcome::Refused && !inCopy && !folder.copy.empty()) {
    path = folder.copy + name;
    outcome = SaveIntoCopy(lines, folder.copy, name);
  }
  TStrings::RaiseSaveError(outcome, path);
}
