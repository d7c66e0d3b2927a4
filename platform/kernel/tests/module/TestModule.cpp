// A tiny module for the loader tests: one C++ export, one C export.
int JuxTestAdd(int a, int b)
{
    return a + b;
}

extern "C" const char* JuxTestName()
{
    return "test module";
}
