package {
// The namespace of the built-in methods that the VM binds on classes (beside their public prototype
// copies). Programs open it with "use namespace AS3;".
public namespace AS3 = "http://vantorium.halvoran/script/builtin";
}
