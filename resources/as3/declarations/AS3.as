package {
// The namespace of the built-in methods that the VM binds on classes (beside their public prototype
// copies). Its URI is the one the compiler builds in and opens in every scope, so calls bind to the
// members declared AS3 without any namespace line in the program.
public namespace AS3 = "http://adobe.com/AS3/2006/builtin";
}
