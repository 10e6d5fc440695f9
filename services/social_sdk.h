#pragma once
// The social network, reached only through this seam. The lobby's social entry, the table's
// profile start-up and the login panel call it; a provider per platform answers.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace social {

struct LoginResult {
    std::string error;       // empty on success
    bool cancelled = false;  // the player closed the login screen
    std::string rawResult;   // the reply as the network sent it
};

struct GraphResult {
    std::string error;
    std::string rawResult;
    std::map<std::string, std::string> resultDictionary;
    engine::Picture texture;  // for picture paths
};

enum class HttpMethod { GET };

class SocialSdk {
public:
    using InitHandler = std::function<void()>;
    // false while the network's own screens cover the game, true when it shows again.
    using VisibilityHandler = std::function<void(bool isGameShown)>;
    using LoginHandler = std::function<void(const LoginResult&)>;
    using GraphHandler = std::function<void(const GraphResult&)>;

    virtual ~SocialSdk() = default;

    // Every handler runs on the main loop, in a later frame than the call.
    virtual void init(InitHandler onInitComplete, VisibilityHandler onHideUnity) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isLoggedIn() const = 0;
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) = 0;
    virtual void logOut() = 0;
    virtual void api(const std::string& path, HttpMethod method, GraphHandler handler) = 0;
    // The logged-in user's id; empty when nobody is logged in.
    virtual std::string userId() const = 0;

    // Another component that follows the network's screens, when the SDK was initialised by
    // someone else first (a second init would take the first one's handler away). Called with
    // the init's handler, until `owner` expires.
    void addVisibilityListener(std::weak_ptr<const void> owner, VisibilityHandler handler);

    // The provider of this run: the desktop one unless another was installed.
    static SocialSdk& instance();
    // Installs a provider (the online services, tests); nullptr puts the default back: the
    // graph login when the settings hold an access token, else the desktop one.
    static void setInstance(std::unique_ptr<SocialSdk> provider);

protected:
    // Runs a handler on the main loop in the next frame, even while the game is frozen.
    static void post(std::function<void()> fn);
    // Everyone who follows the network's screens: the init's handler, then the listeners added
    // and still alive. A copy: it may be posted to a later frame.
    VisibilityHandler visibilityHandlers(const VisibilityHandler& fromInit);

private:
    std::vector<std::pair<std::weak_ptr<const void>, VisibilityHandler>> listeners_;
};

// No social network on this device: it initialises, never logs in and says so. A login asked
// for while a scene runs first shows the provider's own small notice over the game (as a real
// network's login screen would cover it, with the visibility calls); its OK, or the back key,
// closes it, and then the login is answered with the error.
class DesktopSocialSdk : public SocialSdk {
public:
    static constexpr const char* kUnavailable = "Social login is not available on this device";
    // The notice: "SocialLoginNotice", its OK button "SocialLoginNotice/Panel/OkButton".
    static constexpr const char* kNoticeNode = "SocialLoginNotice";
    static constexpr const char* kNoticeTitle = "Facebook";
    static constexpr const char* kNoticeMessage =
        "Logging in with Facebook is not available on this computer. Play on a phone to play with your friends.";

    ~DesktopSocialSdk() override;

    void init(InitHandler onInitComplete, VisibilityHandler onHideUnity) override;
    bool isInitialized() const override { return initialized_; }
    bool isLoggedIn() const override { return false; }
    void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) override;
    void logOut() override {}
    void api(const std::string& path, HttpMethod method, GraphHandler handler) override;
    std::string userId() const override { return {}; }

    // The notice is showing.
    bool noticeShown() const;

private:
    void showNotice();
    void closeNotice();
    bool initialized_ = false;
    VisibilityHandler visibility_;
    engine::NodeRef notice_;
    std::vector<LoginHandler> waiting_;  // answered when the notice closes
};

// The logged-in player's picture as the graph last gave it, for every scene that shows the
// player (the lobby's panel, the own seat at a table); invalid when none came or after a logout.
const engine::Picture& playerPicture();
void setPlayerPicture(const engine::Picture& picture);

// The logged-in player's first name and 128 px picture, asked of the graph together; each answer
// is dropped once `alive` has expired (its owner is gone). A picture that came is also kept as
// the player's picture.
void requestNameAndPicture(std::weak_ptr<const void> alive, SocialSdk::GraphHandler onName,
                           SocialSdk::GraphHandler onPicture);

} // namespace social
