// The running of calls bound in templates (the operations are registered on the TypeRegistry).
#include "platform/bound_event.h"

#include "platform/log.h"

namespace platform {

std::string_view ArgumentKindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None:
            return "nothing";
        case ArgumentKind::Text:
            return "a text";
        case ArgumentKind::Number:
            return "a number";
        case ArgumentKind::Flag:
            return "a flag";
    }
    return "nothing";
}

namespace detail {

void RunBoundCalls(const std::vector<BoundCall>& calls, const CallArgument& value) {
    // A call may destroy objects (that waits for the end of the frame) but must not change this list.
    for (size_t i = 0; i < calls.size(); ++i) {
        const BoundCall& call = calls[i];
        Component* target = call.target.Get();
        if (!target || !call.operation)
            continue;
        try {
            call.operation->Invoke(*target, call.fixed ? *call.fixed : value);
        } catch (const std::exception& e) {
            log::Error("[BoundEvent] {0}.{1} on '{2}' threw: {3}", target->TypeName(), call.operation->Name(),
                       target->Object().Name(), e.what());
        } catch (...) {
            log::Error("[BoundEvent] {0}.{1} on '{2}' threw an unknown exception", target->TypeName(),
                       call.operation->Name(), target->Object().Name());
        }
    }
}

void ReportListenerFailure(const char* what) {
    log::Error("[BoundEvent] a listener threw: {0}", what);
}

}  // namespace detail

}  // namespace platform
