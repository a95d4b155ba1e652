#pragma once
// The page file of one run (a crawl or an area refresh): "page.dat" in a
// folder of its own, created with mkdtemp (owner-only access) in the
// temporary folder and removed with its folder when the object goes. Two
// runs, in one process or in two, never share it, so neither can read a
// page the other downloaded; and nobody else can put a file or link there.
#include <string>

namespace stf {

class TPrivatePageFile {
 public:
  TPrivatePageFile();
  ~TPrivatePageFile();
  TPrivatePageFile(const TPrivatePageFile&) = delete;
  TPrivatePageFile& operator=(const TPrivatePageFile&) = delete;

  // Empty when the folder could not be created.
  const std::string& Name() const { return name_; }
  // When it could not: the temporary folder and the system's reason.
  const std::string& Problem() const { return problem_; }

 private:
  std::string folder_;
  std::string name_;
  std::string problem_;
};

}  // namespace stf
