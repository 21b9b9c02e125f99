# kv_lazy_library(TARGET NAME SONAME SYMBOLS_FILE): the functions listed in
# SYMBOLS_FILE (one a line) become x86-64 trampolines in TARGET's sources;
# the library SONAME is opened on the first call of any of them instead of
# being loaded with the program. Every command pays for each shared library
# at start (mapping and relocating it), and most commands never touch the
# network, printing or PDF libraries and the dozens they pull in.
# A function missing from the list fails the link with an undefined
# reference: add it to the list.
function(kv_lazy_library target name soname symbols_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${symbols_file})
  file(STRINGS ${symbols_file} symbols REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
  set(s ".text\n")
  set(names "")
  set(slots "")
  set(i 0)
  foreach(sym ${symbols})
    math(EXPR offset "${i} * 8")
    string(APPEND s ".globl ${sym}\n.type ${sym},@function\n${sym}:\n  endbr64\n  jmp *kv_lazy_${name}_slots+${offset}(%rip)\n.size ${sym},.-${sym}\n")
    string(APPEND s "kv_lazy_${name}_bind_${i}:\n  endbr64\n  pushq $${i}\n  jmp kv_lazy_${name}_bind\n")
    string(APPEND names "  .quad kv_lazy_${name}_name_${i}\n")
    string(APPEND slots "  .quad kv_lazy_${name}_bind_${i}\n")
    string(APPEND strings "kv_lazy_${name}_name_${i}: .asciz \"${sym}\"\n")
    math(EXPR i "${i} + 1")
  endforeach()
  # The binder: the index is on the stack above the saved argument registers
  # (%rax carries a variadic call's vector count); the stack is 16-byte
  # aligned at the call.
  string(APPEND s "kv_lazy_${name}_bind:
  pushq %rdi
  pushq %rsi
  pushq %rdx
  pushq %rcx
  pushq %r8
  pushq %r9
  pushq %rax
  subq $136, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  leaq kv_lazy_${name}_library(%rip), %rdi
  movq 192(%rsp), %rsi
  call kv_lazy_bind
  movq %rax, %r11
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  addq $136, %rsp
  popq %rax
  popq %r9
  popq %r8
  popq %rcx
  popq %rdx
  popq %rsi
  popq %rdi
  addq $8, %rsp
  jmp *%r11
.section .rodata
kv_lazy_${name}_soname: .asciz \"${soname}\"
${strings}.p2align 3
.section .data.rel.ro
.p2align 3
kv_lazy_${name}_names:
${names}.data
.p2align 3
kv_lazy_${name}_slots:
${slots}kv_lazy_${name}_bound: .long 0
.p2align 3
kv_lazy_${name}_library:
  .quad kv_lazy_${name}_soname
  .quad ${i}
  .quad kv_lazy_${name}_names
  .quad kv_lazy_${name}_slots
  .quad kv_lazy_${name}_bound
.section .note.GNU-stack,\"\",@progbits
")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/lazy_${name}.S)
  # Rewritten only when it changed, so a new configure rebuilds nothing.
  file(WRITE ${out}.new "${s}")
  configure_file(${out}.new ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
