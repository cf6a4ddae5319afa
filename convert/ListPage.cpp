/*
 * Holds what the list page writers share: a record of produced files that any thread may add to,
 * the stamp that lets a later run trust a stored digest, and the open, commit and template-loading
 * steps every page goes through.
 */
#include "convert/ListPage.h"

#include <unordered_set>

#include "platform/Platform.h"
#include "template/Primitives.h"

// Add may record a path more than once; here only its first appearance is kept, in order.
std::vector<std::string> TProducedFiles::Paths() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths_)
    if (seen.insert(path).second) paths.push_back(path);
  return paths;
}

std::string TProducedFiles::MadeFrom(const std::string& path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = madeFrom_.find(path);
  return found == madeFrom_.end() ? std::string() : found->second;
}

std::string MadeFromStamp(const std::string& digest, const TFileStat& file) {
  if (file.kind != TFileKind::Regular) return "";
  return digest + "@" + std::to_string(file.size) + "." + std::to_string(file.mtimeSec) + "." +
         std::to_string(file.mtimeNsec);
}

TAtomicFileWriter OpenListPage(const TListPagesRun& run, const std::string& name) {
  const std::string path = run.Settings.ConfigsDir + "/" + name;
  // ALLFILES makes every page anew.
  if (run.Settings.AllFiles) return TAtomicFileWriter(run.Disk, path, false);
  // The new text is compared with the file on disk while ignoring the credit line's time, so an
  // unchanged page keeps its file and its time.
  return TAtomicFileWriter::KeepingSame(run.Disk, path, SameButCreditTime);
}

void CommitListPage(TListPagesRun& run, TAtomicFileWriter& page) {
  page.Commit();
  run.Produced.Add(page.Path());
  // A kept page still counts as produced, but not as written.
  if (!page.Kept()) ++run.PagesWritten;
}

std::optional<TListTemplates> LoadPageTemplates(TListPagesRun& run, const std::string& pageTemplate,
                                                const std::string& what, const char* step) {
  // For example "sh_sort.txt" gives "sh_sort_l.txt".
  const std::string lineTemplate = ChangeFileExt(pageTemplate, "_l.txt");
  if (!FileExists(run.Disk, pageTemplate) || !FileExists(run.Disk, lineTemplate)) {
    run.Observer.Log(what + " skipped: no templates " + pageTemplate);
    return std::nullopt;
  }
  // The step name is set only after both templates are found, so a skipped page leaves the
  // previous step's name in place.
  run.ProcName = step;
  TListTemplates templates;
  templates.Page.LoadFromFile(run.Disk, pageTemplate);
  templates.Lines.LoadFromFile(run.Disk, lineTemplate);
  return templates;
}
