#pragma once
// Ties the self-updater to the application: its launch switches, what an installation asks of
// the application (windows closed through the save path, the new copy started, the run ended),
// the update window that opens on the updater's requests, the settings pane and the quit hook.
class AccountState;
class KestrovaMacApp;
class LaunchSwitches;

namespace UpdaterWiring {

void install(KestrovaMacApp& app, AccountState& account, const LaunchSwitches& switches);

} // namespace UpdaterWiring
