// The library that OriginModule finds through $ORIGIN.
extern "C" int JuxOriginDepValue()
{
    return 42;
}
