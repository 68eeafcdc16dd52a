#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TIParametrizedFunction.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Velmor::AppEngine
{

/** What a formula object is bound to, so that a binding that would make it depend on itself
    (directly or through other formula objects) can be refused: such a loop would feed each change
    back into the formula without end. */
class IFormulaVariables
{
public:
    /** Whether the object (its most derived address) is among the bound variables, or among
        theirs, transitively. */
    virtual bool DependsOn(const void* object, std::unordered_set<const void*>& visited) const = 0;
    virtual ~IFormulaVariables() = default;
};

/** A read-only model object whose value is a compiled formula: each name the formula uses is a
    variable bound by id to a parameter, curve or surface, whose every change is pushed into the
    formula at once (without evaluating it) and announced as a change of this object. Unbound, a
    parameter reads 0, a curve is the identity and a surface the average. TCaptureBase holds the
    value over the compiled function (borrowed) and hands out its value-changed, begin-capture and
    end-capture events to its owner (GetValueChangedEvent, GetBeginCaptureEvent,
    GetEndCaptureEvent). One thread; no lock. */
template <class TFunction, class TCaptureBase, class TWrapper>
class TParametrizedCaptureObject : public TCaptureBase, public virtual TWrapper, public IFormulaVariables
{
public:
    using IConstParam = DataModel::IConstCaptureParam;
    using IConstCurve = DataModel::IConstCaptureCurve;
    using IConstSurface = DataModel::IConstCaptureSurface;

    /** Takes the compiled function. */
    explicit TParametrizedCaptureObject(Math::TIParametrizedFunction<TFunction>* function)
        : TCaptureBase(function->GetFunction(), false), mFunction(function)
    {
    }
    ~TParametrizedCaptureObject() override { TParametrizedCaptureObject::Disconnect(); }
    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;

    void SetParamVariable(const char* name, IConstParam& variable) { Bind(mParams, name, variable); }
    void SetCurveVariable(const char* name, IConstCurve& variable) { Bind(mCurves, name, variable); }
    void SetSurfaceVariable(const char* name, IConstSurface& variable) { Bind(mSurfaces, name, variable); }

    void Disconnect() override
    {
        mCaptureCount = 0;
        mParams.clear();
        mCurves.clear();
        mSurfaces.clear();
    }

    bool DependsOn(const void* object, std::unordered_set<const void*>& visited) const override
    {
        if (!visited.insert(dynamic_cast<const void*>(this)).second)
            return false;
        return Reaches(mParams, object, visited) || Reaches(mCurves, object, visited) ||
               Reaches(mSurfaces, object, visited);
    }

    const Math::TIParametrizedFunction<TFunction>& GetParametrizedFunction() const { return *mFunction; }
    int GetCaptureCount() const noexcept { return mCaptureCount; }

private:
    template <class TVariable>
    class THandler
    {
    public:
        THandler(TParametrizedCaptureObject& owner, const char* name, TVariable& variable)
            : mOwner(owner), mName(name), mVariable(variable)
        {
            mVariable.GetBeginCaptureEventProvider()->AddListener(&mBegin);
            mVariable.GetEndCaptureEventProvider()->AddListener(&mEnd);
            mVariable.GetValueChangedEventProvider()->AddListener(&mChanged);
            if (mVariable.IsCapturing())
                OnBeginCapture();
            OnValueChanged();
        }
        ~THandler()
        {
            mVariable.GetBeginCaptureEventProvider()->PurgeListener(&mBegin);
            mVariable.GetEndCaptureEventProvider()->PurgeListener(&mEnd);
            mVariable.GetValueChangedEventProvider()->PurgeListener(&mChanged);
        }
        THandler(const THandler&) = delete;
        THandler& operator=(const THandler&) = delete;
        const TVariable& GetVariable() const { return mVariable; }

    private:
        void OnValueChanged()
        {
            auto& function = *mOwner.mFunction;
            bool used;
            if constexpr (std::is_same_v<TVariable, IConstParam>)
                used = function.SetConstantParameter(mName.c_str(), mVariable.GetValue());
            else if constexpr (std::is_same_v<TVariable, IConstCurve>)
                used = function.SetFunctionParameter(mName.c_str(), mVariable.GetValue());
            else
                used = function.SetBinaryFunctionParameter(mName.c_str(), mVariable.GetValue());
            if (used)
                mOwner.GetValueChangedEvent().Notify();
        }
        void OnBeginCapture()
        {
            if (mOwner.mCaptureCount++ == 0)
                mOwner.GetBeginCaptureEvent().Notify();
        }
        void OnEndCapture()
        {
            if (mOwner.mCaptureCount > 0 && --mOwner.mCaptureCount == 0)
                mOwner.GetEndCaptureEvent().Notify();
        }

        TParametrizedCaptureObject& mOwner;
        std::string mName;
        TVariable& mVariable;
        Core::TCommand<THandler> mBegin{this, &THandler::OnBeginCapture};
        Core::TCommand<THandler> mEnd{this, &THandler::OnEndCapture};
        Core::TCommand<THandler> mChanged{this, &THandler::OnValueChanged};
    };

    template <class TVariable>
    using Handlers = std::unordered_map<std::string, std::unique_ptr<THandler<TVariable>>>;

    template <class TVariable>
    void Bind(Handlers<TVariable>& handlers, const char* name, TVariable& variable)
    {
        handlers.erase(name); // the old handler lets its variable go first
        handlers.emplace(name, std::make_unique<THandler<TVariable>>(*this, name, variable));
    }

    template <class TVariable>
    static bool Reaches(const Handlers<TVariable>& handlers, const void* object,
                        std::unordered_set<const void*>& visited)
    {
        for (const auto& [name, handler] : handlers)
        {
            const TVariable& variable = handler->GetVariable();
            if (dynamic_cast<const void*>(&variable) == object)
                return true;
            if (const auto* formula = dynamic_cast<const IFormulaVariables*>(&variable))
                if (formula->DependsOn(object, visited))
                    return true;
        }
        return false;
    }

    // Handlers go before the function they write into.
    std::unique_ptr<Math::TIParametrizedFunction<TFunction>> mFunction;
    Handlers<IConstParam> mParams;
    Handlers<IConstCurve> mCurves;
    Handlers<IConstSurface> mSurfaces;
    int mCaptureCount = 0;
};

} // namespace Velmor::AppEngine
