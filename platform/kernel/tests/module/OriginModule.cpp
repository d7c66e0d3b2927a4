// A module whose library is found beside it or in lib/ beside it ($ORIGIN).
extern "C" int JuxOriginDepValue();

extern "C" int JuxOriginValue()
{
    return JuxOriginDepValue() + 1;
}
