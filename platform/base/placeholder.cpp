// Keeps the library non-empty until its first sources land; removed then.
namespace pellix_base_placeholder { int unused = 0; }
