# Every call into the module goes through conf_call, which pushes the
# arguments, calls, and notes how far ESP moved (0 when the callee popped its
# arguments, as stdcall requires) and which callee-saved registers changed.
# ESP and the frame are restored from its own records whatever the callee did,
# so the host survives to report.
#
#   uint32_t conf_call(const void* fn, const uint32_t* args, uint32_t count, double* real);
#
# args[0] is the first argument (pushed last); with `real` non-null the x87
# result is stored there.

    .data
    .p2align 2
    .globl _conf_esp_delta
    .globl _conf_regs_changed
_conf_esp_delta:    .long 0
_conf_regs_changed: .long 0
conf_esp: .long 0
conf_ebx: .long 0
conf_esi: .long 0
conf_edi: .long 0
conf_ebp: .long 0

    .text
    .globl _conf_call
_conf_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    movl %esp, conf_esp
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl 8(%ebp), %eax
    movl %ebx, conf_ebx
    movl %esi, conf_esi
    movl %edi, conf_edi
    movl %ebp, conf_ebp
    call *%eax
    movl %esp, %ecx
    subl conf_esp, %ecx
    movl %ecx, _conf_esp_delta
    xorl %ecx, %ecx
    cmpl conf_ebx, %ebx
    je 3f
    orl $1, %ecx
3:  cmpl conf_esi, %esi
    je 4f
    orl $2, %ecx
4:  cmpl conf_edi, %edi
    je 5f
    orl $4, %ecx
5:  cmpl conf_ebp, %ebp
    je 6f
    orl $8, %ecx
6:  movl %ecx, _conf_regs_changed
    movl conf_ebp, %ebp
    movl 20(%ebp), %ecx
    testl %ecx, %ecx
    jz 7f
    fstpl (%ecx)
7:  leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
