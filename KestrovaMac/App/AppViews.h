#pragma once
// The application's real window content: the main view with its hooks over the window model, the
// account and the application, the sign-in view, and the icon set behind the shared views' named
// symbols. The entry and the end-to-end test install the same.
class KestrovaMacApp;

namespace AppViews {

void install(KestrovaMacApp& app);

} // namespace AppViews
