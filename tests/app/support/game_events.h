#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gml/events.h"

namespace vtest {

// A small game's events for the runners and the object manager: an event exists once it is
// defined for (object, type, sub), and every event that runs is logged as "<id> <type>,<sub>"
// before its action. Installed as the runtime's event look-up while it lives.
class GameEvents
{
public:
    using Action = std::function<void(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)>;

    GameEvents();
    ~GameEvents();

    void define(int object, unsigned type, int sub, Action action = {})
    {
        m_defined[{object, type, sub}] = std::move(action);
    }
    // The log since the last take, emptied.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;

private:
    using Key = std::tuple<int, unsigned, int>;
    static EventFunction lookup(int object, unsigned type, int sub);
    static void run(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);

    std::map<Key, Action> m_defined;
    // Every runner calls the function it looked up at once, so the one event function knows
    // which event it stands for from the last look-up that found one.
    Key m_found;
};

} // namespace vtest
