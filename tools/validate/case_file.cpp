// The file case: the module file as the host finds it, before and after its startup.
#include <cstring>
#include <set>

#include "hostsim/link/module_loader.h"
#include "hostsim/text/printable.h"
#include "tools/validate/module_binary.h"
#include "tools/validate/validate_cases.h"

namespace tools::validate {

namespace {

// The longest class or server name taken as terminated.
constexpr size_t kMaxName = 256;

// {"a", "b"} becomes "a, b"; an empty list reads "nothing", so that the failure text stays a
// sentence.
std::string joined(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "nothing" : text;
}

// "a 32-bit Windows DLL", "an ELF shared object".
std::string withArticle(const std::string &kind) {
  // Goes by the first character alone, which suits the two examples: "3" takes "a" and "E" takes
  // "an".
  const bool vowel = !kind.empty() && std::string("AEIOUaeiou").find(kind[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + kind;
}

// Reads the file without loading it, so a module for another platform is reported by its kind and
// not as a failed load. The kind is judged first, then whether the file is whole, then its
// exports.
void checkBinary(CaseRun &run, const std::string &path) {
  run.step("reading the file");
  ModuleBinary binary;
  try {
    binary = readModuleBinary(path);
  } catch (const hostsim::Fault &fault) {
    run.fail(fault.what());
  }
  run.require(binary.ofThisBuild, "the file is " + withArticle(binary.kind) +
                                      "; this build of the host loads " +
                                      withArticle(thisBuildsModuleKind()));
  run.require(binary.broken.empty(), "the file is not whole: " + binary.broken);
  // Compares whole lists: a missing symbol, a different one or an extra one beside the descriptor
  // all fail.
  run.require(binary.exports == std::vector<std::string>{MODULE_DESCRIPTOR_SYMBOL},
              "the file exports " + hostsim::printable(joined(binary.exports)) +
                  "; a module exports " MODULE_DESCRIPTOR_SYMBOL " alone");
}

// A name of the server table: present, terminated, printable, not empty.
std::string checkedName(CaseRun &run, const char *name, const std::string &what) {
  // The null test has to come before strnlen, which reads through the pointer.
  run.require(name != nullptr, what + " is null");
  size_t length = strnlen(name, kMaxName);
  // strnlen never reads past kMaxName bytes and returns kMaxName when it finds no terminator, so
  // names of up to 255 bytes pass.
  run.require(length < kMaxName,
              what + " is not terminated within " + std::to_string(kMaxName) + " bytes");
  run.require(length > 0, what + " is empty");
  for (size_t i = 0; i < length; ++i) {
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 and count as a
    // control character.
    run.require(static_cast<unsigned char>(name[i]) >= 0x20 && name[i] != 0x7f,
                what + " holds a control character");
  }
  return std::string(name, length);
}

// The server table as "class server" texts.
std::vector<std::string> checkDescriptor(CaseRun &run, const hostsim::LoadedModule &module) {
  const ModuleDescriptor &d = module.descriptor();
  run.require(d.systemVersion == MODULE_SYSTEM_VERSION,
              "the descriptor's system version is " + std::to_string(d.systemVersion) + ", not " +
                  std::to_string(MODULE_SYSTEM_VERSION));
  run.require(d.machineType == MODULE_MACHINE_TYPE, "the descriptor's machine type is " +
                                                        std::to_string(d.machineType) + ", not " +
                                                        std::to_string(MODULE_MACHINE_TYPE));
  run.require(d.shutdown != nullptr, "the descriptor has no shutdown function");
  run.require(!module.servers().empty(), "the server table is empty");
  std::vector<std::string> servers;
  std::set<std::string> seen;
  for (size_t i = 0; i < module.servers().size(); ++i) {
    // Reads the module's raw entry, since its pointers are what is being checked; the count comes
    // from the loaded module.
    const ServerEntry &entry = d.servers[i];
    const std::string where = "server " + std::to_string(i + 1) + "'s ";
    std::string className = checkedName(run, entry.className, where + "class name");
    std::string serverName = checkedName(run, entry.serverName, where + "server name");
    run.require(entry.activate != nullptr,
                "server " + className + " " + serverName + " has no activation function");
    std::string both = className + " " + serverName;
    // Class and name together must be unique; the same server name under two classes is accepted.
    run.require(seen.insert(both).second, "the server table names " + both + " twice");
    servers.push_back(both);
  }
  return servers;
}

}  // namespace

// Checks the file, then loads, checks and unloads the module twice in one process, so that state
// which survives a shutdown shows up in the second round. The server tables are compared as
// ordered lists, so the same servers in another order count as a difference.
void runFileCase(CaseRun &run, const std::string &path) {
  checkBinary(run, path);
  std::vector<std::string> first;
  for (int round = 1; round <= 2; ++round) {
    const std::string time = round == 1 ? "" : " again";
    run.step("loading the module" + time + " and running its startup");
    std::unique_ptr<hostsim::LoadedModule> module;
    try {
      module = hostsim::LoadedModule::open(path);
    } catch (const hostsim::Fault &fault) {
      // fail() has to end the case here, because `module` is null and is dereferenced below.
      run.fail(fault.what());
    }
    run.step("reading the descriptor" + time);
    std::vector<std::string> servers = checkDescriptor(run, *module);
    if (round == 1) first = servers;
    run.require(servers == first, "the server table differs after a shutdown and a new startup");
    run.step("running the shutdown" + time + " and unloading the module");
    // Destroys the module inside the round, under the step just named and before the next round
    // opens it again.
    module.reset();
  }
}

}  // namespace tools::validate
