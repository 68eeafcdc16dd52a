#pragma once

#include "Velmor/Containers/TStdConstValueIterator.h"
#include "Velmor/Containers/TextHashMap.h"
#include "Velmor/Math/CBinaryFunctionProxy.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/CFunctionProxy.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/TIParametrizedFunction.h"

#include <type_traits>
#include <vector>

namespace Velmor::Math
{
/** The value placeholder that matches interface I: a constant of that kind. */
template <class I>
using TConstantPlaceholder =
    std::conditional_t<std::is_same_v<I, IConstant>, CConstant,
                       std::conditional_t<std::is_same_v<I, IFunction>, CConstantFunction, CConstantBinaryFunction>>;

/** The parametrized function of interface I (IConstant, IFunction or IBinaryFunction). It owns
    the built function, whose expression owns every placeholder; its tables only point at the
    placeholders of each name, in creation order. Not registered and never stored: the owner
    rebuilds it from the formula text. */
template <class I>
class TParametrizedFunction final : public TIParametrizedFunction<I>
{
public:
    using CConstantPlaceholder = TConstantPlaceholder<I>;

    TParametrizedFunction() = default;
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;
    ~TParametrizedFunction() override { delete mFunction; }

    I* GetFunction() const override { return mFunction; }
    void SetFunction(I* function) override
    {
        if (function != mFunction)
            delete mFunction;
        mFunction = function;
    }

    bool SetConstantParameter(const char* name, double value) override
    {
        const auto found = mConstants.Find(name);
        if (name == nullptr || found == mConstants.end())
            return false;
        for (CConstantPlaceholder* placeholder : found->second)
            placeholder->SetValue(value);
        return !found->second.empty();
    }

    bool SetFunctionParameter(const char* name, const IFunction& function) override
    {
        return SetProxies(mFunctions, name, function);
    }

    bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) override
    {
        return SetProxies(mBinaryFunctions, name, function);
    }

    Containers::IConstValueIterator<const char*>* CreateConstantNamesIterator() const override
    {
        return new Containers::TStdConstValueIterator<const char*, ConstantsMap>(mConstants);
    }
    Containers::IConstValueIterator<const char*>* CreateFunctionNamesIterator() const override
    {
        return new Containers::TStdConstValueIterator<const char*, FunctionsMap>(mFunctions);
    }
    Containers::IConstValueIterator<const char*>* CreateBinaryFunctionNamesIterator() const override
    {
        return new Containers::TStdConstValueIterator<const char*, BinaryFunctionsMap>(mBinaryFunctions);
    }

    // Registration, for the formula builders: each call makes a new placeholder of the name,
    // appends it to the name's list and hands it over; the caller puts it in the expression,
    // which then owns it.
    CConstantPlaceholder* AddConstantPlaceholder(const char* name)
    {
        auto* placeholder = new CConstantPlaceholder(0.0);
        mConstants[name].push_back(placeholder);
        return placeholder;
    }
    CFunctionProxy* AddFunctionPlaceholder(const char* name)
    {
        auto* placeholder = new CFunctionProxy();
        mFunctions[name].push_back(placeholder);
        return placeholder;
    }
    CBinaryFunctionProxy* AddBinaryFunctionPlaceholder(const char* name)
    {
        auto* placeholder = new CBinaryFunctionProxy();
        mBinaryFunctions[name].push_back(placeholder);
        return placeholder;
    }

private:
    using ConstantsMap = Containers::TTextHashMap<std::vector<CConstantPlaceholder*>>;
    using FunctionsMap = Containers::TTextHashMap<std::vector<CFunctionProxy*>>;
    using BinaryFunctionsMap = Containers::TTextHashMap<std::vector<CBinaryFunctionProxy*>>;

    // One clone for all proxies of the name, owned by the first.
    template <class Map, class F>
    static bool SetProxies(Map& map, const char* name, const F& function)
    {
        const auto found = map.Find(name);
        if (name == nullptr || found == map.end() || found->second.empty())
            return false;
        const F* clone = function.Clone();
        bool first = true;
        for (auto* proxy : found->second)
        {
            proxy->SetFunction(clone, first);
            first = false;
        }
        return true;
    }

    ConstantsMap mConstants;
    FunctionsMap mFunctions;
    BinaryFunctionsMap mBinaryFunctions;
    I* mFunction = nullptr;
};
} // namespace Velmor::Math
