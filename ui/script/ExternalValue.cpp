#include "ui/script/ExternalValue.h"

#include "ui/player/ASStringNode.h"
#include "ui/script/ExternalValueInterface.h"

#include <cstring>

namespace Vantorium::Wqo {

ExternalValue::ExternalValue(const ExternalValue& other) : Type(other.Type), Data(other.Data), Extra(other.Extra)
{
    if (IsManaged()) {
        pObjectInterface = other.pObjectInterface;
        if (pObjectInterface) pObjectInterface->ObjectAddRef(this, Data);
    }
}

ExternalValue& ExternalValue::operator=(const ExternalValue& other)
{
    if (this == &other) return *this;
    ExternalValue copy(other);
    Release();
    pObjectInterface = copy.pObjectInterface;
    Type = copy.Type;
    Data = copy.Data;
    Extra = copy.Extra;
    copy.pObjectInterface = nullptr;
    copy.Type = Type_Undefined; // the reference moved here
    return *this;
}

void ExternalValue::Release()
{
    if (IsManaged() && pObjectInterface) pObjectInterface->ReleaseData(this, Data);
    pObjectInterface = nullptr;
    Type = Type_Undefined;
    Data = 0;
    Extra = 0;
}

void ExternalValue::SetNumber(double v)
{
    Release();
    Type = Type_Number;
    std::memcpy(&Data, &v, sizeof v);
}

double ExternalValue::GetNumber() const
{
    double v;
    std::memcpy(&v, &Data, sizeof v);
    return v;
}

const char* ExternalValue::GetString() const
{
    if (GetCode() != Type_String || !Data) return nullptr;
    if (IsManaged()) return reinterpret_cast<ASStringNode*>(uintptr_t(Data))->CStr();
    return reinterpret_cast<const char*>(uintptr_t(Data));
}

} // namespace Vantorium::Wqo
