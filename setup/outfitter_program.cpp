/*
 * Installs Outfitter's pieces at start-up: a static module log as the program log, the user edit
 * window, the network scan and the end hook.
 */
#include "outfitter_program.h"

#include <utility>

#include "log/modlog.h"
#include "mod_comp_net_autoscan.h"
#include "mod_outfitter.h"
#include "users/frm_edit_user.h"
#include "users/frm_users.h"

void installOutfitter(std::function<void()> end) {
  static ModuleLog moduleLog;
  setProgramLog(&moduleLog);
  installUserEditWindow();
  setUsersNetworkScan(scanNetwork);
  setEndProgram(std::move(end));
}
