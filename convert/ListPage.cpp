#include "convert/ListPage.h"

#include <unordered_set>

#include "template/Primitives.h"

std::vector<std::string> TProducedFiles::Paths() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths_)
    if (seen.insert(path).second) paths.push_back(path);
  return paths;
}

TAtomicFileWriter OpenListPage(const TListPagesRun& run, const std::string& name) {
  const std::string path = run.Settings.ConfigsDir + "/" + name;
  // ALLFILES makes every page anew.
  if (run.Settings.AllFiles) return TAtomicFileWriter(run.Disk, path, false);
  return TAtomicFileWriter::KeepingSame(run.Disk, path, SameButCreditTime);
}

void CommitListPage(TListPagesRun& run, TAtomicFileWriter& page) {
  page.Commit();
  run.Produced.Add(page.Path());
  if (!page.Kept()) ++run.PagesWritten;
}
