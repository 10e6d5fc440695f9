/*
 * Fills a label with the stored player name, or a default, and keeps it in capitals every frame.
 */
#include "lobby/name_manager.h"

#include "lobby/main_menu.h"
#include "state/wallet.h"
#include "platform/text_util.h"

void NameMAnager::awake() {
    if (!Text) Text = node().get<engine::Text>();
    if (!Text) return;
    if (!wallet::has(wallet::keys::username)) {
        Text->setText(std::string(wallet::kNameInLabel));
        return;
    }
    const std::string name = wallet::storedName();
    // An empty stored name is overwritten with the name MainMenu holds.
    if (name.empty()) {
        Text->setText("YOU");
        wallet::write(wallet::keys::username, MainMenu::username);
        return;
    }
    Text->setText(name);
}

void NameMAnager::update() {
    capitals_.keep(Text);
}
