#pragma once
// TContext and TObjectRegistry: the process-wide name-to-object registries
// ("PROGLIST" in TContext, "CARDAT" in TObjectRegistry). Names are compared
// without regard to case; the list is kept sorted by name. A registry owns what
// is registered; a caller that must keep an object alive across Replace holds
// it through FindShared.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The base of everything a registry can hold.
class TRegistryObject {
 public:
  virtual ~TRegistryObject() = default;
};

class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TNameRegistry {
 public:
  TNameRegistry() = default;
  TNameRegistry(const TNameRegistry&) = delete;
  TNameRegistry& operator=(const TNameRegistry&) = delete;

  // The object's index in the sorted list. A name already present raises
  // ERegistryError "Object <name> already in object registry".
  int Register(std::string_view name, std::shared_ptr<TRegistryObject> object);
  // nullptr when absent.
  TRegistryObject* Find(std::string_view name) const;
  std::shared_ptr<TRegistryObject> FindShared(std::string_view name) const;
  // The object as type T, or nullptr when absent or of another type.
  template <typename T>
  T* FindAs(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }
  int Count() const { return static_cast<int>(entries_.size()); }

 protected:
  void Remove(std::string_view name);

 private:
  struct TEntry {
    std::string Name;
    std::shared_ptr<TRegistryObject> Object;
  };
  std::vector<TEntry>::const_iterator Lower(std::string_view name) const;
  std::vector<TEntry> entries_;
};

class TContext : public TNameRegistry {
 public:
  // Drops an entry of that name (when present), then registers.
  int Replace(std::string_view name, std::shared_ptr<TRegistryObject> object);
};

class TObjectRegistry : public TNameRegistry {
 public:
  bool Exists(std::string_view name) const { return Find(name) != nullptr; }
};
