// One way for the stand-in host to report a fault.
//
// Errors. Whatever cannot be done (a file that does not read, a scene line
// that makes no sense, a module file that is no module, a script step the
// panel refuses) is thrown as a Fault: what went wrong, and where ("line 12",
// a path, a control). A caller that knows more of the where adds it on the way
// out (within()); the command prints the fault as one line. A plain optional
// or a null pointer stays where "not found" is an answer, not a fault.
//
// Violations. A module that breaks the host interface (uses a panel or a
// control after destroyPanel, calls a panel function outside its panel, hands
// back a handle the host never gave out, calls a service outside the call that
// lends it) is no error of the user's: the host answers as harmlessly as it can,
// goes on, and reports a Violation through one channel. The test fixtures make
// every violation fail the test; the command shows each as a warning.
//
// Warnings. What a command goes on past but a person should hear of (a block
// the module will pass over in silence, a file the studio could not write) is
// reported as a Warning through one channel too, with its kind, so that the
// command can sum up a long run of one kind. By default each is printed on
// standard error as "warning: TEXT"; a violation nobody else takes is one.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace hostsim {

class Fault : public std::runtime_error {
 public:
  // `where` may be empty: then the text is `what` alone.
  explicit Fault(std::string what, std::string where = {});

  const std::string &message() const { return what_; }
  const std::string &where() const { return where_; }
  // The same fault, placed within `outer`: "OUTER: WHERE: WHAT".
  Fault within(const std::string &outer) const;

 private:
  std::string what_;
  std::string where_;
};

// "WHERE: WHAT", or WHAT alone.
std::string faultText(const std::string &what, const std::string &where);

struct Violation {
  std::string what;   // "getControlTag after its panel was destroyed"
  std::string where;  // "button \"Go\" of panel 0"
  std::string text() const { return faultText(what, where); }
};

using ViolationHandler = std::function<void(const Violation &)>;

// Reports a violation to the handler in charge: the innermost live
// ViolationScope, else the default, which reports it as a warning of the kind
// "breaches of the host interface".
void reportViolation(Violation violation);

// Puts `handler` in charge of violations until the scope ends; scopes nest.
class ViolationScope {
 public:
  explicit ViolationScope(ViolationHandler handler);
  ~ViolationScope();
  ViolationScope(const ViolationScope &) = delete;
  ViolationScope &operator=(const ViolationScope &) = delete;

 private:
  ViolationHandler handler_;
  ViolationScope *outer_;
  friend void reportViolation(Violation violation);
};

struct Warning {
  std::string kind;  // what warnings of one sort share: "events whose source is missing"
  std::string text;  // the whole warning, on one line
};

using WarningHandler = std::function<void(const Warning &)>;

// Reports a warning to the innermost live WarningScope, else prints it.
void reportWarning(Warning warning);

// Puts `handler` in charge of warnings until the scope ends; scopes nest.
class WarningScope {
 public:
  explicit WarningScope(WarningHandler handler);
  ~WarningScope();
  WarningScope(const WarningScope &) = delete;
  WarningScope &operator=(const WarningScope &) = delete;
  // Hands `warning` to the scope outside this one (or prints it): for a scope
  // that only listens, such as one that counts what a piece of work warned of.
  void passOn(Warning warning) const;

 private:
  WarningHandler handler_;
  WarningScope *outer_;
  friend void reportWarning(Warning warning);
};

}  // namespace hostsim
