// The operation registry and the running of calls bound in templates.
#include "platform/operations.h"

#include <algorithm>

#include "platform/log.h"

namespace platform {

namespace {

struct OperationTables {
    std::vector<std::unique_ptr<Operation>> all;  // registration order
    std::vector<std::string> problems;
};

// Filled during static initialisation from every file that registers operations.
OperationTables& Tables() {
    static OperationTables tables;
    return tables;
}

}  // namespace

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

namespace operations {

const Operation* Find(const RecordType& type, std::string_view name) {
    const Operation* inherited = nullptr;
    for (const auto& op : Tables().all) {
        if (op->Name() != name)
            continue;
        if (op->Owner() == type.CppType())
            return op.get();
        if (!inherited && op->Serves(type))
            inherited = op.get();
    }
    return inherited;
}

std::vector<std::string> NamesOf(const RecordType& type) {
    std::vector<std::string> names;
    for (const auto& op : Tables().all)
        if (op->Serves(type) && std::find(names.begin(), names.end(), op->Name()) == names.end())
            names.push_back(op->Name());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TakeProblems() {
    std::vector<std::string> out;
    out.swap(Tables().problems);
    return out;
}

namespace detail {
void Add(std::unique_ptr<Operation> operation) {
    OperationTables& t = Tables();
    for (const auto& op : t.all)
        if (op->Owner() == operation->Owner() && op->Name() == operation->Name()) {
            t.problems.push_back("operation \"" + operation->Name() + "\" is registered twice on one type");
            return;
        }
    t.all.push_back(std::move(operation));
}
}  // namespace detail

}  // namespace operations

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
