#pragma once
// String bundles: numbered texts kept one per line in a text file (instrument
// item texts, for example), and the per-language variant that reads
// "<base>.<code>".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TIndexedStringBundle {
 public:
  virtual ~TIndexedStringBundle() = default;
  // Line `index`; throws std::out_of_range outside the lines.
  virtual std::string Get(int index) const = 0;
  // Appends empty lines until line `index` exists, then replaces it.
  virtual void Put(int index, std::string_view text) = 0;
  virtual int Count() const = 0;
};

class TSLIndexedStringBundle : public TIndexedStringBundle {
 public:
  // The lines of `fileName` (a real path) when it exists, otherwise none.
  explicit TSLIndexedStringBundle(const std::string& fileName);
  std::string Get(int index) const override;
  void Put(int index, std::string_view text) override;
  int Count() const override;

 private:
  std::vector<std::string> lines_;
};

class TLocaleIndexedStringBundle : public TIndexedStringBundle {
 public:
  // basePath: the real path without the language extension.
  explicit TLocaleIndexedStringBundle(std::string basePath);
  // Reads "<basePath>.<code>", found without regard to case; true when it has
  // at least one line.
  bool SetLanguage(std::string_view code);
  std::string Get(int index) const override;
  void Put(int index, std::string_view text) override;
  int Count() const override;

 private:
  std::string basePath_;
  std::unique_ptr<TSLIndexedStringBundle> bundle_;
};
