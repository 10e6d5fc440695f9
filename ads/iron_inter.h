#pragma once
// Interstitials, paced by the stored "Adcount": every second request shows a rewarded video
// (one that pays nothing) instead. One per run, on the persistent root; a second one removes
// itself. Until the ad network is initialised, each scene start probes the connection and
// initialises it when the network is usable.
#include <optional>
#include <string>

#include "ads/ad_network.h"
#include "platform/event.h"
#include "platform/node.h"

class IronInter : public engine::ComponentOf<IronInter> {
public:
    static inline IronInter* Instance = nullptr;
    // The pacing counter, read back from "Adcount" every frame.
    static inline int adcount = 0;

    // One interstitial request under the pacing rule (made on the one instance, created when
    // there is none yet).
    static void ShowInst();
    // Requests made since the process started.
    static int requests() { return requests_; }

    // The existing one, or a new one under the persistent root.
    static IronInter& create();

    // Asks the network to load an interstitial.
    void LoadInterstitialButtonClicked();
    bool initialised() const { return initialised_; }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void request();
    void setUp();
    void initialise();

    static inline int requests_ = 0;
    bool initialised_ = false;
    bool probing_ = false;
    engine::NodeRef sceneSeen_;
    bool sawScene_ = false;
    // Ready, show succeeded and clicked need nothing.
    engine::Subscriptions events_;
};
