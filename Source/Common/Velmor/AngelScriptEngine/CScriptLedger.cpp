#include "Velmor/AngelScriptEngine/CScriptLedger.h"

#include "Velmor/AngelScriptEngine/CASEngine.h"

#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Velmor::AngelScriptEngine
{
namespace
{
thread_local CScriptLedger* tCurrent = nullptr;

// All script arrays of the process together, apart from each engine's own budget.
std::atomic<std::size_t> gArrayBytes{0};
std::atomic<std::size_t> gArrayLimit{CASEngine::kDefaultArrayMemoryLimit};

// Every block keeps what it was counted with in front of it.
struct alignas(std::max_align_t) SBlock
{
    CScriptLedger* ledger;
    std::size_t size;
    std::size_t references;
    std::size_t owned; // memory outside the block it holds (ChargeOwned)
    bool array;
};

void* Place(SBlock* block, CScriptLedger* ledger, std::size_t size, std::size_t references, bool array)
{
    *block = SBlock{ledger, size, references, 0, array};
    if (ledger != nullptr)
        ledger->Hold();
    return block + 1;
}

void Free(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    SBlock* block = static_cast<SBlock*>(memory) - 1;
    if (block->array)
        gArrayBytes.fetch_sub(block->size);
    if (CScriptLedger* ledger = block->ledger)
    {
        ledger->Refund(block->size + block->owned, block->references);
        ledger->Drop();
    }
    std::free(block);
}

// The references a block of the engine may hold: one to its type, and one a pointer past the
// header every script object has.
constexpr std::size_t kObjectHeader = 32;
std::size_t BlockReferences(std::size_t size)
{
    return 1 + (size > kObjectHeader ? (size - kObjectHeader) / sizeof(void*) : 0);
}

// The engine's own blocks (script objects, values, dictionaries, its stacks) are counted but never
// refused: not every caller inside the engine survives a null. The line callback stops a script
// whose ledger is over.
void* AllocateEngineMemory(std::size_t size)
{
    auto* block = static_cast<SBlock*>(std::malloc(sizeof(SBlock) + size));
    if (block == nullptr)
        return nullptr;
    CScriptLedger* ledger = tCurrent;
    const std::size_t references = ledger != nullptr ? ledger->GetBlockReferences(size) : 0;
    if (ledger != nullptr)
        ledger->Charge(size, references, false);
    return Place(block, ledger, size, references, false);
}

// Whether the array a script function is making or growing holds handles or objects; unknown
// callers count as holding them.
bool ArrayHoldsReferences()
{
    asIScriptContext* context = asGetActiveContext();
    asIScriptFunction* function = context != nullptr ? context->GetSystemFunction() : nullptr;
    if (function == nullptr)
        return true;
    asITypeInfo* type = function->GetObjectType();
    if (type == nullptr)
        type = context->GetEngine()->GetTypeInfoById(function->GetReturnTypeId());
    if (type == nullptr || (type->GetFlags() & asOBJ_TEMPLATE) == 0 || type->GetSubTypeCount() != 1)
        return true;
    return (type->GetSubTypeId() & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) != 0;
}

// Script arrays: refused past the process's bound or the running engine's budgets (the array
// raises "Out of memory" in its script).
void* AllocateArrayMemory(std::size_t size)
{
    const std::size_t limit = gArrayLimit.load();
    if (size > limit)
        return nullptr;
    if (gArrayBytes.fetch_add(size) + size > limit)
    {
        gArrayBytes.fetch_sub(size);
        return nullptr;
    }
    CScriptLedger* ledger = tCurrent;
    // The array object itself, or a buffer whose slots may each hold a reference.
    const std::size_t references = ledger == nullptr                ? 0
                                   : size == sizeof(CScriptArray)   ? BlockReferences(size)
                                   : ArrayHoldsReferences()         ? size / sizeof(void*)
                                                                    : 0;
    if (ledger != nullptr && !ledger->Charge(size, references, true))
    {
        gArrayBytes.fetch_sub(size);
        return nullptr;
    }
    auto* block = static_cast<SBlock*>(std::malloc(sizeof(SBlock) + size));
    if (block == nullptr)
    {
        gArrayBytes.fetch_sub(size);
        if (ledger != nullptr)
            ledger->Refund(size, references);
        return nullptr;
    }
    return Place(block, ledger, size, references, true);
}
} // namespace

CScriptLedger::CScriptLedger(std::size_t byteBudget, std::size_t referenceBudget) noexcept
    : mByteBudget(byteBudget), mReferenceBudget(referenceBudget)
{
}

bool CScriptLedger::Charge(std::size_t bytes, std::size_t references, bool refusable) noexcept
{
    const std::size_t byteTotal = mBytes.fetch_add(bytes) + bytes;
    const std::size_t referenceTotal = mReferences.fetch_add(references) + references;
    if (!refusable || (byteTotal <= mByteBudget && referenceTotal <= mReferenceBudget))
        return true;
    Refund(bytes, references);
    return false;
}

void CScriptLedger::Refund(std::size_t bytes, std::size_t references) noexcept
{
    mBytes.fetch_sub(bytes);
    mReferences.fetch_sub(references);
}

bool CScriptLedger::IsNearlyOver() const noexcept
{
    return GetBytes() > mByteBudget / 4 * 3 || GetReferences() > mReferenceBudget / 4 * 3;
}

void CScriptLedger::CountString(const void* text, std::size_t bytes)
{
    const auto entry = mStrings.find(text);
    if (entry != mStrings.end())
    {
        Refund(entry->second, 0);
        if (bytes == 0)
        {
            mStrings.erase(entry);
            return;
        }
        entry->second = bytes;
    }
    else if (bytes == 0)
        return;
    else
        mStrings.emplace(text, bytes);
    Charge(bytes, 0, false);
}

std::size_t CScriptLedger::GetBlockReferences(std::size_t size) const noexcept
{
    const auto found = std::lower_bound(mObjects.begin(), mObjects.end(), size,
                                        [](const auto& entry, std::size_t wanted) { return entry.first < wanted; });
    return found != mObjects.end() && found->first == size ? found->second : BlockReferences(size);
}

void CScriptLedger::SetObjectReferences(std::vector<std::pair<std::size_t, std::size_t>> sizes)
{
    std::sort(sizes.begin(), sizes.end());
    // One entry per size, with the most any class of that size holds.
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& entry : sizes)
        if (!merged.empty() && merged.back().first == entry.first)
            merged.back().second = std::max(merged.back().second, entry.second);
        else
            merged.push_back(entry);
    mObjects = std::move(merged);
}

bool CScriptLedger::ChargeOwned(void* memory, std::size_t bytes) noexcept
{
    SBlock* block = static_cast<SBlock*>(memory) - 1;
    if (block->ledger == nullptr)
        return true;
    if (!block->ledger->Charge(bytes, 0, true))
        return false;
    block->owned += bytes;
    return true;
}

void CScriptLedger::RefundOwned(void* memory, std::size_t bytes) noexcept
{
    SBlock* block = static_cast<SBlock*>(memory) - 1;
    bytes = std::min(bytes, block->owned);
    if (block->ledger == nullptr || bytes == 0)
        return;
    block->owned -= bytes;
    block->ledger->Refund(bytes, 0);
}

std::size_t CScriptLedger::GetOwned(const void* memory) noexcept
{
    return (static_cast<const SBlock*>(memory) - 1)->owned;
}

void CScriptLedger::Drop() noexcept
{
    if (mHolds.fetch_sub(1) == 1)
        delete this;
}

CScriptLedger* CScriptLedger::GetCurrent() noexcept
{
    return tCurrent;
}

CScriptLedger* CScriptLedger::SetCurrent(CScriptLedger* ledger) noexcept
{
    CScriptLedger* previous = tCurrent;
    tCurrent = ledger;
    return previous;
}

void CScriptLedger::FreeArrayMemory(void* memory) noexcept
{
    Free(memory);
}

void CScriptLedger::InstallAllocators()
{
    asSetGlobalMemoryFunctions(&AllocateEngineMemory, &Free);
    CScriptArray::SetMemoryFunctions(&AllocateArrayMemory, &Free);
}

// The process-wide array bound lives with the array allocator.
void CASEngine::SetArrayMemoryLimit(std::size_t bytes) noexcept
{
    gArrayLimit.store(bytes);
}

std::size_t CASEngine::GetArrayMemoryLimit() noexcept
{
    return gArrayLimit.load();
}

std::size_t CASEngine::GetArrayMemoryInUse() noexcept
{
    return gArrayBytes.load();
}

} // namespace Velmor::AngelScriptEngine
