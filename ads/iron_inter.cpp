#include "ads/iron_inter.h"

#include <string>

#include "platform/log.h"

void IronInter::ShowInst() {
    ++requests_;
    engine::Log::write("IronInter ShowInst: request " + std::to_string(requests_));
}
